// The settings window on real widgets offscreen, acting on a real clock window, with the
// store in a temporary XDG_CONFIG_HOME and the font and colour dialogs answered at their hook.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "AccessibleNames.h"
#include "ClockFixture.h"
#include "EdgeMargins.h"
#include "GuiFixtures.h"
#include "alarms/TfmAlarms.h"
#include "clock/TForm1.h"
#include "platform/store/AutoStart.h"
#include "platform/text/FormatDateTime.h"
#include "platform/widgets/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/OpacityScale.h"
#include "settings/SettingsStore.h"
#include "settings/TFontDialog.h"
#include "settings/TfmAbout.h"
#include "settings/TfmSettings.h"
#include "trayicon/TTaskIcon.h"

namespace vd::test {
namespace {

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDesignedClockSettings();
    Application = &app;
    clock = new TForm1(&area);
    app.Adopt(clock);
    app.CreateForm(fmSettings);
    app.CreateForm(fmAlarms);
    window = fmSettings;
  }
  void TearDown() override {
    app.DestroyForms();
    Application = nullptr;
    SettingsStore.reset();
    ProcessEvents();
  }
  // Shows the clock, then the settings window, as a double click on the clock does.
  void ShowBoth() {
    clock->show();
    window->Show();
    ProcessEvents();
  }
  // A fresh look at the settings key, as the next start would read it.
  TRegistry& Saved() {
    probe = std::make_unique<TRegistry>();
    probe->OpenKey(SettingsKey, false);
    return *probe;
  }

  TempConfigHome home;
  FixedClock fixed{kMarch5};
  MessageRecorder messages;
  FakeNotificationArea area;
  TApplication app;
  TForm1* clock = nullptr;
  TfmSettings* window = nullptr;
  std::unique_ptr<TRegistry> probe;
};

// ---- the window as designed ---------------------------------------------------------------------

struct ControlCase {
  const char* name;
  const char* className;
  const char* caption;  // nullptr: no caption to check
  QRect place;
};

const ControlCase kControls[] = {
    {"Button3", "QPushButton", "Font ...", {3, 7, 53, 22}},
    {"Button4", "QPushButton", "Color ...", {61, 7, 53, 23}},
    {"TrackBar1", "QSlider", nullptr, {2, 54, 243, 28}},
    {"TrackBar2", "QSlider", nullptr, {2, 99, 243, 28}},
    {"Edit1", "QComboBox", nullptr, {86, 180, 153, 21}},
    {"cbShadow", "QCheckBox", "Shadow", {10, 211, 84, 16}},
    {"bcShadow", "QPushButton", "Color ...", {99, 210, 56, 21}},
    {"cbBck", "QCheckBox", "Background", {10, 234, 84, 17}},
    {"bBCol", "QPushButton", "Color ...", {100, 233, 56, 20}},
    {"cbStartup", "QCheckBox", "Activate Velvetdial on startup", {10, 256, 171, 17}},
    {"Button1", "QPushButton", "OK", {7, 302, 40, 21}},
    {"Button5", "QPushButton", "About...", {124, 302, 57, 21}},
    {"Button2", "QPushButton", "Quit", {189, 302, 57, 21}},
    {"cbHidden", "QCheckBox", "Hidden", {10, 276, 97, 17}},
    {"Button6", "QPushButton", "Alarms/reminders...", {143, 6, 105, 25}},
    {"tbShadow", "QSlider", nullptr, {3, 142, 243, 28}},
};

TEST_F(SettingsWindowTest, ToolWindowWithItsSixteenControlsInTabOrder) {
  window->EnsureControls();
  EXPECT_EQ(window->windowTitle(), "Clock Settings");
  EXPECT_EQ(window->size(), QSize(250, 328));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
  // The sliders stand 2 px from the left edge; nothing stands nearer the right one.
  EXPECT_EQ(ControlsOffTheMargins(*window, 2), "");
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(window->font().family(), "Tahoma");
  EXPECT_EQ(window->font().pixelSize(), 11);

  std::vector<QWidget*> designedOrder;
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* control = window->findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr);
    designedOrder.push_back(control);
    EXPECT_STREQ(control->metaObject()->className(), c.className);
    if (c.caption) {
      EXPECT_EQ(control->property("text").toString(), c.caption);
    }
    // A check box whose caption needs more room in the desktop's font grows to the right.
    const QRect place = control->geometry();
    EXPECT_EQ(place.topLeft(), c.place.topLeft());
    EXPECT_EQ(place.height(), c.place.height());
    if (qobject_cast<QCheckBox*>(control)) {
      EXPECT_GE(place.width(), c.place.width());
      EXPECT_GE(place.width(), control->sizeHint().width());
    } else {
      EXPECT_EQ(place.width(), c.place.width());
    }
  }
  EXPECT_EQ(window->Button3, designedOrder.front());
  EXPECT_EQ(window->tbShadow, designedOrder.back());
  // Tab from the first control visits the rest in the order they are seen: row by row, each
  // row from left to right.
  const std::vector<QWidget*> seen = {
      window->Button3,   window->Button4,  window->Button6, window->TrackBar1,
      window->TrackBar2, window->tbShadow, window->Edit1,   window->cbShadow,
      window->bcShadow,  window->cbBck,    window->bBCol,   window->cbStartup,
      window->cbHidden,  window->Button1,  window->Button5, window->Button2};
  std::vector<QWidget*> tabbed;
  for (QWidget* w = window->Button3; tabbed.size() < seen.size(); w = w->nextInFocusChain())
    if (std::find(seen.begin(), seen.end(), w) != seen.end()) tabbed.push_back(w);
  EXPECT_EQ(tabbed, seen);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    const QRect before = seen[i - 1]->geometry(), now = seen[i]->geometry();
    EXPECT_TRUE(now.top() > before.bottom() - 8 ||
                (now.left() > before.right() && now.top() < before.bottom()))
        << seen[i]->objectName().toStdString() << " after "
        << seen[i - 1]->objectName().toStdString();
  }

  struct Caption {
    QLabel* label;
    const char* text;
    QRect place;
  };
  for (const Caption& c : {Caption{window->Label1, "Alpha (transparency)", {31, 38, 171, 13}},
                           Caption{window->Label2, "Size", {33, 86, 171, 13}},
                           Caption{window->Label4, "Shadow depth", {34, 127, 171, 13}},
                           Caption{window->Label3, "Time format:", {8, 184, 61, 13}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.label->text(), c.text);
    EXPECT_EQ(c.label->pos(), c.place.topLeft());
    EXPECT_GE(c.label->width(), std::max(c.place.width(), c.label->sizeHint().width()));
  }
  EXPECT_TRUE(window->Label1->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(window->Button1->isDefault());
}

// What a screen reader says for each control: what it sets, never the same for two.
TEST_F(SettingsWindowTest, EveryControlSaysWhatItSets) {
  window->EnsureControls();
  EXPECT_EQ(UnnamedOrSharedNames(*window), "");
  const std::map<std::string, std::string> names = AccessibleNames(*window);
  const std::map<std::string, std::string> expected = {
      {"Button3", "Font"},
      {"Button4", "Font colour"},
      {"Button6", "Alarms/reminders..."},
      {"TrackBar1", "Opacity"},
      {"TrackBar2", "Font size"},
      {"tbShadow", "Shadow depth"},
      {"cbShadow", "Shadow"},
      {"bcShadow", "Shadow colour"},
      {"cbBck", "Background"},
      {"bBCol", "Background colour"},
      {"cbStartup", "Activate Velvetdial on startup"},
      {"cbHidden", "Hidden"},
      {"Button1", "OK"},
      {"Button5", "About..."},
      {"Button2", "Quit"},
  };
  for (const auto& [control, name] : expected) EXPECT_EQ(names.at(control), name) << control;
  // The caption beside the format box says what it is (a box's name is its text on Linux).
  EXPECT_EQ(SpokenLabels(*window).at("Edit1"), "Time format:");
  // The captions beside the sliders and the format box are their labels.
  EXPECT_EQ(window->Label1->buddy(), window->TrackBar1);
  EXPECT_EQ(window->Label2->buddy(), window->TrackBar2);
  EXPECT_EQ(window->Label4->buddy(), window->tbShadow);
  EXPECT_EQ(window->Label3->buddy(), window->Edit1);
}

TEST_F(SettingsWindowTest, SlidersAndTheFormatBoxAsDesigned) {
  window->EnsureControls();
  struct SliderCase {
    QSlider* slider;
    int min, max, position, tick;
  };
  for (const SliderCase& c : {SliderCase{window->TrackBar1, 0, 100, 50, 10},
                              SliderCase{window->TrackBar2, 6, 100, 20, 10},
                              SliderCase{window->tbShadow, 0, 25, 20, 2}}) {
    SCOPED_TRACE(c.slider->objectName().toStdString());
    EXPECT_EQ(c.slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(c.slider->minimum(), c.min);
    EXPECT_EQ(c.slider->maximum(), c.max);
    EXPECT_EQ(c.slider->value(), c.position);
    EXPECT_EQ(c.slider->tickInterval(), c.tick);
    EXPECT_NE(c.slider->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(c.slider->pageStep(), 10);
    EXPECT_TRUE(c.slider->hasTracking());  // the clock follows a drag
  }
  QComboBox* box = window->Edit1;
  EXPECT_TRUE(box->isEditable());
  ASSERT_EQ(box->count(), 4);
  const char* items[] = {"hh:mm:ss", "hh:mm", "mm/dd hh:mm", "ddd, mm/dd/yy"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box->itemText(i), items[i]);
  EXPECT_EQ(box->completer(), nullptr);
  for (QCheckBox* b : {window->cbShadow, window->cbBck, window->cbStartup, window->cbHidden})
    EXPECT_FALSE(b->isChecked());
  EXPECT_FALSE(window->bcShadow->isEnabled());
  EXPECT_FALSE(window->bBCol->isEnabled());
}

// ---- filling the window from the clock ----------------------------------------------------------

TEST_F(SettingsWindowTest, FirstShowingWithTheDefaults) {
  ShowBoth();
  EXPECT_FALSE(window->cbBck->isChecked());
  EXPECT_FALSE(window->bBCol->isEnabled());
  EXPECT_TRUE(window->cbShadow->isChecked());
  EXPECT_TRUE(window->bcShadow->isEnabled());
  EXPECT_EQ(window->TrackBar1->value(), 50);
  EXPECT_EQ(clock->AlphaBlendValue(), 128);  // position 50 was already there: nothing ran
  EXPECT_EQ(window->TrackBar2->value(), 16);
  EXPECT_EQ(clock->Label1->Font().Size, 16);
  EXPECT_EQ(window->tbShadow->value(), 2);
  EXPECT_EQ(window->Edit1->currentText(), "hh:mm:ss");
  EXPECT_FALSE(window->cbStartup->isChecked());
  EXPECT_FALSE(window->cbHidden->isChecked());
  EXPECT_TRUE(clock->isVisible());
  EXPECT_TRUE(area.requests.empty());
  // Placed in the middle of the screen the first time.
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// Each showing starts at the first control, not where the last one left the focus: keys
// typed at once would otherwise go into the time format and change the clock.
TEST_F(SettingsWindowTest, EachShowingStartsAtTheFirstControl) {
  ShowBoth();
  EXPECT_EQ(window->focusWidget(), window->Button3);
  window->Edit1->setFocus();
  window->Button1->click();
  ASSERT_FALSE(window->isVisible());
  window->Show();
  EXPECT_EQ(window->focusWidget(), window->Button3);
}

TEST_F(SettingsWindowTest, KeepsItsPlaceAfterTheFirstShowing) {
  ShowBoth();
  window->move(17, 23);
  window->Button1->click();
  ASSERT_FALSE(window->isVisible());
  window->Show();
  EXPECT_EQ(window->pos(), QPoint(17, 23));
}

struct ClampCase {
  const char* name;
  int fontSize, sizeSliderBefore, depth, depthSliderBefore;
  int fontSizeAfter, depthAfter;
};

class ShowClampTest : public SettingsWindowTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ShowClampTest, OutOfRangeValuesMoveTheSliderToItsEndAndApplyItOnlyWhenItMoved) {
  const ClampCase& c = GetParam();
  // As the wheel and a load leave them: both labels at the size, the shadow at the depth.
  for (TLabel* label : {clock->Label1, clock->lblShadow}) {
    TFont font = label->Font();
    font.Size = c.fontSize;
    label->SetFont(font);
  }
  ShadowDepthValue = c.depth;
  clock->PlaceShadow();
  // The sliders where an earlier showing left them.
  window->EnsureControls();
  {
    const QSignalBlocker a(window->TrackBar2), b(window->tbShadow);
    window->TrackBar2->setValue(c.sizeSliderBefore);
    window->tbShadow->setValue(c.depthSliderBefore);
  }
  ShowBoth();
  EXPECT_EQ(clock->Label1->Font().Size, c.fontSizeAfter);
  EXPECT_EQ(clock->lblShadow->Font().Size, c.fontSizeAfter);
  EXPECT_EQ(ShadowDepthValue, c.depthAfter);
  EXPECT_EQ(clock->lblShadow->pos(), QPoint(c.depthAfter, c.depthAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ShowClampTest,
    ::testing::Values(ClampCase{"wheel150", 150, 20, 2, 20, 100, 2},
                      ClampCase{"wheel150SliderAtEnd", 150, 100, 2, 20, 150, 2},
                      ClampCase{"tiny", 3, 20, 2, 20, 6, 2},
                      ClampCase{"deepShadow", 16, 20, 40, 20, 16, 25},
                      ClampCase{"deepShadowSliderAtEnd", 16, 20, 40, 25, 16, 40},
                      ClampCase{"negativeDepth", 16, 20, -3, 20, 16, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- opacity ------------------------------------------------------------------------------------

TEST_F(SettingsWindowTest, OpacitySliderRoundsHalvesToEven) {
  ShowBoth();
  const std::pair<int, int> table[] = {{0, 255}, {10, 229}, {30, 179}, {50, 127}, {100, 0}};
  window->TrackBar1->setValue(1);  // so that 50 is a change, too
  for (const auto& [position, alpha] : table) {
    window->TrackBar1->setValue(position);
    EXPECT_EQ(clock->AlphaBlendValue(), alpha) << "position " << position;
    EXPECT_DOUBLE_EQ(clock->windowOpacity(), alpha / 255.0);
  }
}

TEST(OpacityScale, EveryPositionMapsBackToItself) {
  for (int position = 0; position <= 100; ++position)
    EXPECT_EQ(OpacityToPosition(PositionToOpacity(position)), position) << position;
  EXPECT_EQ(OpacityToPosition(255), 0);
  EXPECT_EQ(OpacityToPosition(0), 100);
  EXPECT_EQ(OpacityToPosition(128), 50);
}

TEST_F(SettingsWindowTest, ShowingTurnsAnOpacityTheSliderCannotExpressIntoItsOwn) {
  clock->SetAlphaBlendValue(200);
  ShowBoth();
  EXPECT_EQ(window->TrackBar1->value(), 22);
  EXPECT_EQ(clock->AlphaBlendValue(), 199);
}

// Where the centre of a slider's thumb is, in the slider's coordinates.
QPoint ThumbCentre(QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.subControls = QStyle::SC_All;
  return slider->style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
      .center();
}

TEST_F(SettingsWindowTest, TheClockFollowsTheOpacitySliderWhileItIsDragged) {
  ShowBoth();
  QSlider* slider = window->TrackBar1;
  const QPoint start = ThumbCentre(slider);
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  ASSERT_TRUE(slider->isSliderDown());
  std::vector<int> seen;
  for (int step = 1; step <= 3; ++step) {
    QTest::mouseMove(slider, start + QPoint(step * 30, 0));
    seen.push_back(clock->AlphaBlendValue());
  }
  EXPECT_TRUE(slider->isSliderDown());
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(90, 0));
  // Each step of the drag reached the clock before the button was let go.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_LT(seen[0], 128);
  EXPECT_LT(seen[1], seen[0]);
  EXPECT_LT(seen[2], seen[1]);
  EXPECT_EQ(clock->AlphaBlendValue(), PositionToOpacity(slider->value()));
}

TEST_F(SettingsWindowTest, SizeAndDepthSlidersActOnTheClock) {
  ShowBoth();
  clock->lblShadow->SetFont({"Verdana", 16, 0x123456, fsBold});
  window->TrackBar2->setValue(40);
  EXPECT_EQ(clock->Label1->Font(), (TFont{"Verdana", 40, clNavy, fsBold | fsItalic}));
  // The shadow takes the size only.
  EXPECT_EQ(clock->lblShadow->Font(), (TFont{"Verdana", 40, 0x123456, fsBold}));
  window->tbShadow->setValue(9);
  EXPECT_EQ(ShadowDepthValue, 9);
  EXPECT_EQ(clock->lblShadow->pos(), QPoint(9, 9));
}

// ---- the font and colour dialogs ----------------------------------------------------------------

TEST_F(SettingsWindowTest, FontDialogGivesTheShadowTheNewFontButItsOwnColour) {
  ShowBoth();
  TFont loaded;
  std::vector<std::string> kinds;
  ModalAnswer answer([&](QDialog& d) {
    kinds.push_back(d.metaObject()->className());
    if (auto* colors = qobject_cast<QColorDialog*>(&d)) {
      EXPECT_EQ(colors->windowTitle().toStdString(), "Font colour");
      colors->setCurrentColor(QColor(255, 0, 0));
      return int(QDialog::Accepted);
    }
    auto& fonts = dynamic_cast<TFontDialog&>(d);
    loaded = fonts.Font();
    QFont chosen("DejaVu Serif");  // as the user picks it: a face and one of its styles
    chosen.setStyleName("Book");
    chosen.setPointSize(300);  // no limit below what Qt's chooser offers
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    fonts.Chooser->setCurrentFont(chosen);
    fonts.bColor->click();  // the colour sits beside Qt's chooser
    return int(QDialog::Accepted);
  });
  window->Button3->click();
  EXPECT_EQ(kinds, (std::vector<std::string>{"vd::TFontDialog", "QColorDialog"}));
  // The dialog started from the time text's font, colour included.
  EXPECT_EQ(loaded, (TFont{"Verdana", 16, clNavy, fsBold | fsItalic}));
  EXPECT_EQ(clock->Label1->Font(), (TFont{"DejaVu Serif", 300, clRed, fsUnderline | fsStrikeOut}));
  EXPECT_EQ(clock->lblShadow->Font(),
            (TFont{"DejaVu Serif", 300, clSilver, fsUnderline | fsStrikeOut}));
  EXPECT_EQ(window->TrackBar2->value(), 16);  // shown again only at the next showing
}

// The dialog is kept between openings; each starts at the face, not where the last left the
// keyboard (in the sizes, keys typed at once would pick a size).
TEST_F(SettingsWindowTest, FontDialogOpensAtTheFaceEachTime) {
  ShowBoth();
  std::vector<QWidget*> focused;
  ModalAnswer answer([&](QDialog& d) {
    focused.push_back(d.focusWidget());
    const QList<QListView*> lists = d.findChildren<QListView*>();
    if (!lists.isEmpty()) lists.back()->setFocus();  // the sizes
    return int(QDialog::Rejected);
  });
  window->Button3->click();
  window->Button3->click();
  ASSERT_EQ(focused.size(), 2u);
  ASSERT_NE(focused[0], nullptr);
  EXPECT_EQ(focused[1], focused[0]);
  const QList<QListView*> lists = window->FontDialog().findChildren<QListView*>();
  ASSERT_FALSE(lists.isEmpty());
  EXPECT_EQ(focused[0], lists.front()) << "not the list of faces";
}

TEST_F(SettingsWindowTest, FontDialogCancelledOrLeftAsItWasChangesNothing) {
  ShowBoth();
  const TFont before = clock->Label1->Font();
  {
    ModalAnswer cancel([](QDialog& d) {
      dynamic_cast<TFontDialog&>(d).Chooser->setCurrentFont(QFont("DejaVu Serif"));
      return int(QDialog::Rejected);
    });
    window->Button3->click();
    EXPECT_EQ(cancel.Runs, 1);
  }
  EXPECT_EQ(clock->Label1->Font(), before);
  // Confirmed untouched: "Verdana" is drawn with another face here, yet keeps its name.
  ModalAnswer ok([](QDialog&) { return int(QDialog::Accepted); });
  window->Button3->click();
  EXPECT_EQ(clock->Label1->Font(), before);
  EXPECT_EQ(clock->lblShadow->Font().Color, clSilver);
}

TEST(FontDialog, GivesBackTheFontItWasGivenWhenLeftAlone) {
  const TFont fonts[] = {
      {"Verdana", 16, clNavy, fsBold | fsItalic},  // drawn with another face here
      {"DejaVu Serif", 9, 0x123456, 0},
      {"DejaVu Sans Mono", 300, clSilver, fsUnderline | fsStrikeOut},
      {"DejaVu Sans", 40, clBlack, fsBold | fsItalic | fsUnderline},
  };
  for (const TFont& font : fonts) {
    TFontDialog dialog;
    dialog.SetFont(font);
    EXPECT_EQ(dialog.Font(), font) << font.Name << " " << font.Size;
  }
}

TEST_F(SettingsWindowTest, FontDialogTakesEscapeAndEnterForItself) {
  TFontDialog dialog;
  dialog.SetFont({"Verdana", 16, clNavy, 0});
  dialog.show();
  QTest::keyClick(dialog.Chooser->findChild<QLineEdit*>(), Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.Chooser->isHidden());  // the embedded chooser did not close itself
  dialog.show();
  QTest::keyClick(dialog.Chooser->findChild<QLineEdit*>(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.Chooser->isHidden());
}

// What a screen reader says for each control of the font dialog that takes the focus, Qt's
// chooser inside it included (a field that passes its focus to its list is announced too):
// a name of its own, and what the name says is what the control shows. A face, style and
// size loaded are the current entries of the lists so named and the text of those fields.
TEST(FontDialog, EveryControlSaysWhatItSets) {
  TFontDialog dialog;
  dialog.SetFont({"DejaVu Serif", 14, clNavy, fsBold});
  dialog.show();
  EXPECT_EQ(UnnamedOrSharedNames(dialog), "");
  // Faces, styles and sizes with the field above each, the effects, the sample, the writing
  // system, the colour, OK and Cancel.
  EXPECT_GE(AccessibleNames(dialog).size(), 13u);
  const auto named = [&dialog](const char* name) {
    const QList<QWidget*> all = dialog.findChildren<QWidget*>();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](QWidget* w) { return w->accessibleName() == name; });
    return found != all.end() ? *found : nullptr;
  };
  const auto current = [&](const char* name) {
    auto* list = qobject_cast<QListView*>(named(name));
    return list ? list->currentIndex().data().toString().toStdString() : "no list";
  };
  const auto shown = [&](const char* name) {
    auto* field = qobject_cast<QLineEdit*>(named(name));
    return field ? field->text().toStdString() : "no field";
  };
  EXPECT_EQ(current("Font family"), "DejaVu Serif");
  EXPECT_EQ(shown("Font family text"), "DejaVu Serif");
  EXPECT_EQ(current("Font style"), "Bold");
  EXPECT_EQ(shown("Font style text"), "Bold");
  EXPECT_EQ(current("Font size"), "14");
  EXPECT_EQ(shown("Font size text"), "14");
  EXPECT_EQ(dialog.bColor->accessibleName(), "Font colour");
}

struct ColorCase {
  const char* button;
  std::function<TColor(const TForm1&)> target;
  const char* title;  // the dialog says which colour it sets
};

class ColorButtonTest : public SettingsWindowTest,
                        public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorButtonTest, StartsFromTheTargetsColourAndChangesOnlyItOnOk) {
  const ColorCase& c = GetParam();
  clock->SetColor(0x204060);
  clock->SetTransparentColorValue(0x204060);
  ShowBoth();
  window->cbBck->setChecked(true);  // enables the background colour button
  auto* button = window->findChild<QPushButton*>(c.button);
  ASSERT_TRUE(button->isEnabled());
  const TColor before = c.target(*clock);
  const TFont time = clock->Label1->Font();
  const TFont shadow = clock->lblShadow->Font();
  const TColor back = clock->Color();

  QColor offered;
  std::string title;
  ModalAnswer cancel([&](QDialog& d) {
    offered = static_cast<QColorDialog&>(d).currentColor();
    title = d.windowTitle().toStdString();
    static_cast<QColorDialog&>(d).setCurrentColor(Qt::blue);
    return int(QDialog::Rejected);
  });
  button->click();
  EXPECT_EQ(title, c.title);
  EXPECT_EQ(offered, ColorToQColor(before));
  EXPECT_EQ(c.target(*clock), before);

  ModalAnswer green([](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 255, 0));
    return int(QDialog::Accepted);
  });
  button->click();
  EXPECT_EQ(c.target(*clock), 0x00FF00u);
  // Nothing else changed colour, and the colour key stays where it was.
  const std::string name = c.button;
  EXPECT_TRUE(name == "Button4" || clock->Label1->Font() == time);
  EXPECT_TRUE(name == "bcShadow" || clock->lblShadow->Font() == shadow);
  EXPECT_TRUE(name == "bBCol" || clock->Color() == back);
  EXPECT_EQ(clock->TransparentColorValue(), 0x204060u);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ColorButtonTest,
    ::testing::Values(
        ColorCase{"Button4", [](const TForm1& f) { return f.Label1->Font().Color; }, "Font colour"},
        ColorCase{"bcShadow", [](const TForm1& f) { return f.lblShadow->Font().Color; },
                  "Shadow colour"},
        ColorCase{"bBCol", [](const TForm1& f) { return f.Color(); }, "Background colour"}),
    [](const auto& info) { return std::string(info.param.button); });

// The three buttons share one colour dialog; each opening says which colour it sets.
TEST_F(SettingsWindowTest, TheSharedColourDialogSaysEachTimeWhichColourItSets) {
  ShowBoth();
  window->cbBck->setChecked(true);
  std::vector<std::string> titles;
  std::set<QDialog*> dialogs;
  ModalAnswer cancel([&](QDialog& d) {
    titles.push_back(d.windowTitle().toStdString());
    dialogs.insert(&d);
    return int(QDialog::Rejected);
  });
  for (QPushButton* button : {window->bBCol, window->Button4, window->bcShadow, window->bBCol})
    button->click();
  EXPECT_EQ(titles, (std::vector<std::string>{"Background colour", "Font colour", "Shadow colour",
                                              "Background colour"}));
  EXPECT_EQ(dialogs.size(), 1u);
}

// ---- the check boxes ----------------------------------------------------------------------------

TEST_F(SettingsWindowTest, BackgroundOffAlwaysTurnsTheWindowBlackAndKeysBlack) {
  ShowBoth();
  window->cbBck->setChecked(true);
  EXPECT_TRUE(window->bBCol->isEnabled());
  EXPECT_FALSE(clock->TransparentColor());
  ModalAnswer red([](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 0, 0));
    return int(QDialog::Accepted);
  });
  window->bBCol->click();
  EXPECT_EQ(clock->Color(), clRed);

  window->cbBck->setChecked(false);
  EXPECT_FALSE(window->bBCol->isEnabled());
  EXPECT_EQ(clock->Color(), clBlack);
  EXPECT_EQ(clock->TransparentColorValue(), clBlack);
  EXPECT_TRUE(clock->TransparentColor());

  // On again: a black background shows.
  window->cbBck->setChecked(true);
  EXPECT_EQ(clock->Color(), clBlack);
  EXPECT_FALSE(clock->TransparentColor());
}

TEST_F(SettingsWindowTest, ShadowBoxShowsAndHidesTheShadowAndItsColourButton) {
  ShowBoth();
  QTest::mouseClick(window->cbShadow, Qt::LeftButton);
  EXPECT_FALSE(clock->lblShadow->isVisibleTo(clock));
  EXPECT_FALSE(window->bcShadow->isEnabled());
  window->cbShadow->setChecked(true);
  EXPECT_TRUE(clock->lblShadow->isVisibleTo(clock));
  EXPECT_TRUE(window->bcShadow->isEnabled());
}

TEST_F(SettingsWindowTest, HiddenBoxHidesAndShowsTheClockOnlyWhenTheyDisagree) {
  ShowBoth();
  window->cbHidden->setChecked(true);
  EXPECT_FALSE(clock->isVisible());
  EXPECT_TRUE(clock->ti->Active());
  EXPECT_EQ(clock->Hide1->text(), "&Show");
  window->cbHidden->setChecked(false);
  EXPECT_TRUE(clock->isVisible());
  EXPECT_FALSE(clock->ti->Active());
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_DELETE}));

  // Hidden from its menu while the window was closed: showing the window ticks the box and
  // toggles nothing.
  window->Button1->click();
  clock->Hide1Click();
  window->Show();
  EXPECT_TRUE(window->cbHidden->isChecked());
  EXPECT_FALSE(clock->isVisible());
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_DELETE, NIM_ADD}));
}

TEST_F(SettingsWindowTest, HiddenBoxWithoutANotificationAreaSaysTheClockStayed) {
  ShowBoth();
  area.refused = {NIM_ADD};
  window->cbHidden->setChecked(true);
  EXPECT_TRUE(clock->isVisible());
  EXPECT_FALSE(window->cbHidden->isChecked());
}

TEST_F(SettingsWindowTest, StartupBoxWritesAndRemovesTheAutostartEntry) {
  const TAutoStartEntry entry;
  ShowBoth();
  ASSERT_FALSE(entry.Exists());
  window->cbStartup->setChecked(true);
  EXPECT_TRUE(entry.Exists());
  window->cbStartup->setChecked(false);
  EXPECT_FALSE(entry.Exists());
  // The box shows the entry as it is at each showing.
  window->hide();
  entry.Write("/usr/bin/velvetdial");
  window->Show();
  EXPECT_TRUE(window->cbStartup->isChecked());
  EXPECT_TRUE(messages.Boxes.empty());
}

// ---- the time format ----------------------------------------------------------------------------

TEST_F(SettingsWindowTest, FormatBoxAppliesEveryTypedChangeAndAPickedItem) {
  ShowBoth();
  QLineEdit* edit = window->Edit1->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(TimeFormatText, "");
  std::string typed;
  for (char ch : std::string("h 'h' nn")) {
    QTest::keyClick(edit, ch);
    typed += ch;
    // No completion from the list: "h" stays "h", not "hh:mm:ss".
    EXPECT_EQ(TimeFormatText, typed);
  }
  clock->tmrTimer();
  EXPECT_EQ(clock->Label1->Caption(), "14 h 07");

  // Picking an item (Down moves through the list) applies it at once.
  window->Edit1->setCurrentIndex(2);
  QTest::keyClick(window->Edit1, Qt::Key_Down);
  EXPECT_EQ(TimeFormatText, "ddd, mm/dd/yy");
  clock->tmrTimer();
  EXPECT_EQ(clock->Label1->Caption(), "Tue, 03/05/24");
  EXPECT_EQ(window->Edit1->count(), 4);  // nothing typed was added to the list
}

// ---- OK, Escape, Enter, Quit and the other windows ----------------------------------------------

TEST_F(SettingsWindowTest, EveryChangeActsAtOnceAndOkSavesThem) {
  ShowBoth();
  clock->move(31, 47);
  window->TrackBar1->setValue(30);
  window->TrackBar2->setValue(24);
  window->tbShadow->setValue(5);
  window->Edit1->setEditText("hh:nn");
  window->cbShadow->setChecked(false);
  window->cbBck->setChecked(true);
  EXPECT_EQ(clock->AlphaBlendValue(), 179);
  EXPECT_EQ(clock->Label1->Font().Size, 24);
  EXPECT_FALSE(clock->lblShadow->isVisibleTo(clock));
  EXPECT_FALSE(clock->TransparentColor());
  EXPECT_FALSE(Saved().ReadInteger("Alpha") == 179);  // nothing saved yet

  QTest::mouseClick(window->Button1, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  TRegistry& saved = Saved();
  EXPECT_EQ(saved.ReadInteger("Alpha"), 179);
  EXPECT_EQ(saved.ReadInteger("FontSize"), 24);
  EXPECT_EQ(saved.ReadInteger("ShadowDepth"), 5);
  EXPECT_EQ(saved.ReadString("TimeFormat"), "hh:nn");
  EXPECT_FALSE(saved.ReadBool("Shadow"));
  EXPECT_TRUE(saved.ReadBool("Background"));
  EXPECT_EQ(saved.ReadInteger("WinLeft"), 31);
  EXPECT_FALSE(saved.ReadBool("Hidden"));
  // Closing changed nothing back.
  EXPECT_EQ(clock->AlphaBlendValue(), 179);
}

struct KeyCase {
  const char* name;
  std::function<QWidget*(TfmSettings&)> focus;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

class OkKeyTest : public SettingsWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(OkKeyTest, SavesAndHidesTheWindow) {
  const KeyCase& c = GetParam();
  ShowBoth();
  clock->move(61, 5);
  QTest::keyClick(c.focus(*window), c.key, c.modifiers);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(Saved().ReadInteger("WinLeft"), 61);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OkKeyTest,
    ::testing::Values(
        KeyCase{"EscapeOnASlider", [](TfmSettings& w) { return w.TrackBar1; }, Qt::Key_Escape, {}},
        KeyCase{"EscapeOnAButton", [](TfmSettings& w) { return w.Button5; }, Qt::Key_Escape, {}},
        KeyCase{"EscapeInTheFormat",
                [](TfmSettings& w) { return w.Edit1->lineEdit(); },
                Qt::Key_Escape,
                {}},
        KeyCase{"ReturnOnABox", [](TfmSettings& w) { return w.cbShadow; }, Qt::Key_Return, {}},
        KeyCase{"ReturnInTheFormat",
                [](TfmSettings& w) { return w.Edit1->lineEdit(); },
                Qt::Key_Return,
                {}},
        KeyCase{"KeypadEnterOnASlider", [](TfmSettings& w) { return w.tbShadow; }, Qt::Key_Enter,
                Qt::KeypadModifier}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, EnterOnAnotherButtonPressesThatButton) {
  ShowBoth();
  QTest::keyClick(window->Button6, Qt::Key_Return);
  EXPECT_TRUE(fmAlarms->isVisible());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(Saved().ValueExists("Alarms"));  // OK did not run
}

TEST_F(SettingsWindowTest, QuitClosesThisWindowThenTheClockWhichSavesAndEnds) {
  ShowBoth();
  window->Edit1->setEditText("hh");
  window->Button2->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(clock->isVisible());
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(Saved().ReadString("TimeFormat"), "hh");
}

TEST_F(SettingsWindowTest, AboutAndAlarmButtonsOpenTheirWindows) {
  ShowBoth();
  window->Button5->click();
  window->Button5->click();
  int abouts = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* about = qobject_cast<TfmAbout*>(w);
    if (!about || !about->isVisible()) continue;
    ++abouts;
    EXPECT_EQ(about->bAgree->text(), "OK");
    EXPECT_TRUE(about->bDisagree->isHidden());
  }
  EXPECT_EQ(abouts, 2);
  window->Button6->click();
  EXPECT_TRUE(fmAlarms->isVisible());
}

}  // namespace
}  // namespace vd::test
