// The About window on real widgets offscreen: its two modes, its links (with the desktop's
// opener at its hook), its anchors, and the first-run terms with the modal run answered.
#include <map>
#include <string>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include "AccessibleNames.h"
#include "EdgeMargins.h"
#include "GuiFixtures.h"
#include "clock/TForm1.h"
#include "platform/desktop/ShellOpen.h"
#include "platform/widgets/TApplication.h"
#include "platform/widgets/TColor.h"
#include "settings/SettingsStore.h"
#include "settings/TfmAbout.h"

namespace vd::test {

/// Stands in for the desktop's handler of a URL scheme.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> Urls;
 public slots:
  void Open(const QUrl& url) { Urls.push_back(url); }
};

namespace {

/// Records the addresses handed to the desktop instead of opening them.
class OpenedAddresses {
 public:
  OpenedAddresses() {
    SetShellOpenHook([this](const std::string& a) { Addresses.push_back(a); });
  }
  ~OpenedAddresses() { SetShellOpenHook({}); }
  std::vector<std::string> Addresses;
};

std::vector<TfmAbout*> VisibleAboutWindows() {
  std::vector<TfmAbout*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* about = qobject_cast<TfmAbout*>(w); about && about->isVisible())
      windows.push_back(about);
  return windows;
}

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TermsNotAccepted = false;
    WriteDesignedSettings();
    Application = &app;
    clock = new TForm1(&area);
    app.Adopt(clock);
  }
  void TearDown() override {
    app.DestroyForms();
    Application = nullptr;
    SettingsStore.reset();
    ProcessEvents();
  }

  TempConfigHome home;
  MessageRecorder messages;
  FakeNotificationArea area;
  TApplication app;
  TForm1* clock = nullptr;
};

TEST_F(AboutTest, ResizableToolWindowWithItsControlsInPlace) {
  TfmAbout about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_NE(about.minimumSize(), about.maximumSize());
  EXPECT_EQ(about.font().family(), "Verdana");
  EXPECT_EQ(about.font().pixelSize(), 11);

  struct Place {
    QWidget* control;
    QRect rect;  // an empty size: a label that sizes itself to its text
  };
  for (const Place& p :
       {Place{about.Label1, {7, 5, 0, 0}}, Place{about.lblMail, {326, 5, 0, 0}},
        Place{about.Label3, {8, 19, 0, 0}}, Place{about.Memo1, {6, 38, 455, 266}},
        Place{about.bAgree, {7, 311, 75, 22}}, Place{about.lblWeb, {95, 315, 0, 0}},
        // "I Don't Agree" as far from the right edge as "I Agree" from the left.
        Place{about.bDisagree, {372, 312, 88, 22}}}) {
    SCOPED_TRACE(p.control->objectName().toStdString());
    EXPECT_EQ(p.control->pos(), p.rect.topLeft());
    if (!p.rect.size().isNull()) {
      EXPECT_EQ(p.control->size(), p.rect.size());
    }
    EXPECT_EQ(about.findChild<QWidget*>(p.control->objectName()), p.control);
  }
  // The terms stand 6 px from the left edge; nothing stands nearer the right one.
  EXPECT_EQ(test::ControlsOffTheMargins(about, 6), "");
  // The title and the mail address share the top line without overlapping.
  EXPECT_LT(about.Label1->geometry().right(), about.lblMail->x());
  EXPECT_LE(about.lblMail->geometry().right(), about.width());
  EXPECT_TRUE(about.Label1->text().startsWith("VelvetDial v1.2"));
  EXPECT_EQ(about.lblMail->text(), QString("<%1>").arg(TfmAbout::MailAddress));
  EXPECT_EQ(about.lblWeb->text(), "Home page ...");
  EXPECT_TRUE(about.lblMail->font().italic());
  EXPECT_TRUE(about.lblWeb->font().italic());
  EXPECT_EQ(about.bAgree->text(), "I Agree");
  EXPECT_TRUE(about.bAgree->isDefault());
  EXPECT_EQ(about.bDisagree->text(), "I Don't Agree");
  // Tab runs as the window is read: the mail link at the top, the terms, then the bottom
  // row from left to right. The window opens on the terms.
  const std::vector<QWidget*> order = {about.lblMail, about.Memo1, about.bAgree, about.lblWeb,
                                       about.bDisagree};
  std::vector<QWidget*> tabbed;
  for (QWidget* w = about.lblMail; tabbed.size() < order.size(); w = w->nextInFocusChain())
    if (std::find(order.begin(), order.end(), w) != order.end()) tabbed.push_back(w);
  EXPECT_EQ(tabbed, order);
  EXPECT_EQ(about.focusWidget(), about.Memo1);
  // What a screen reader says for each of them.
  EXPECT_EQ(test::UnnamedOrSharedNames(about), "");
  EXPECT_EQ(test::AccessibleNames(about),
            (std::map<std::string, std::string>{
                {"lblMail", QString("<%1>").arg(TfmAbout::MailAddress).toStdString()},
                {"Memo1", "Terms of use"},
                {"bAgree", "I Agree"},
                {"lblWeb", "Home page ..."},
                {"bDisagree", "I Don't Agree"}}));

  // The terms: about a thousand characters in three paragraphs, the disclaimer in capitals.
  EXPECT_TRUE(about.Memo1->isReadOnly());
  EXPECT_EQ(about.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const QString terms = about.Memo1->toPlainText();
  EXPECT_GT(terms.size(), 800);
  EXPECT_LT(terms.size(), 1300);
  const QStringList paragraphs = terms.split("\n\n");
  ASSERT_EQ(paragraphs.size(), 3);
  EXPECT_TRUE(paragraphs[0].contains("free"));
  EXPECT_TRUE(paragraphs[1].contains("disclaimer"));
  EXPECT_EQ(paragraphs[2], paragraphs[2].toUpper());
  EXPECT_TRUE(paragraphs[2].contains("MERCHANTABILITY"));
}

TEST_F(AboutTest, EnlargingGrowsTheTermsAndKeepsTheBottomControlsAtTheirEdges) {
  TfmAbout about;
  about.show();
  const QSize designed = about.size();
  about.resize(designed + QSize(100, 50));
  ProcessEvents();
  EXPECT_EQ(about.Memo1->geometry(), QRect(6, 38, 555, 316));
  EXPECT_EQ(about.bAgree->pos(), QPoint(7, 361));
  EXPECT_EQ(about.lblWeb->pos(), QPoint(95, 365));
  EXPECT_EQ(about.bDisagree->pos(), QPoint(472, 362));
  EXPECT_EQ(about.Label1->pos(), QPoint(7, 5));
  EXPECT_EQ(about.lblMail->pos(), QPoint(326, 5));
}

TEST_F(AboutTest, LinksTurnBoldInTheHighlightColourWhilePointedAt) {
  TfmAbout about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  for (QLabel* link : {about.lblWeb, about.lblMail}) {
    SCOPED_TRACE(link->objectName().toStdString());
    QTest::mouseMove(about.Memo1);
    QTest::mouseMove(link);
    EXPECT_TRUE(link->font().bold());
    EXPECT_TRUE(link->font().italic());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), ColorToQColor(clHighlight));
    QTest::mouseMove(about.Memo1);
    EXPECT_FALSE(link->font().bold());
    EXPECT_TRUE(link->font().italic());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), ColorToQColor(clWindowText));
  }
}

TEST_F(AboutTest, LinksOpenTheHomePageAndAMailToTheMaker) {
  OpenedAddresses opened;
  TfmAbout about;
  about.show();
  QTest::mouseClick(about.lblWeb, Qt::LeftButton);
  QTest::mouseClick(about.lblMail, Qt::LeftButton);
  QTest::mouseClick(about.lblMail, Qt::RightButton);  // not a click on the link
  EXPECT_EQ(opened.Addresses,
            (std::vector<std::string>{TfmAbout::HomePage,
                                      std::string("mailto:") + TfmAbout::MailAddress}));
  EXPECT_TRUE(std::string(TfmAbout::HomePage).starts_with("https://"));
}

// Without a mouse: Tab reaches each link, which then looks as when pointed at, and Return or
// Space opens it; Return on the terms presses the default button.
TEST_F(AboutTest, LinksAreReachedWithTabAndOpenedWithReturnOrSpace) {
  OpenedAddresses opened;
  TfmAbout about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  ASSERT_EQ(QApplication::focusWidget(), about.Memo1);
  QTest::keyClick(about.Memo1, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), about.bAgree);
  QTest::keyClick(about.bAgree, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), about.lblWeb);
  EXPECT_TRUE(about.lblWeb->font().bold());
  EXPECT_EQ(about.lblWeb->palette().color(QPalette::WindowText), ColorToQColor(clHighlight));
  QTest::keyClick(about.lblWeb, Qt::Key_Return);
  QTest::keyClick(about.lblWeb, Qt::Key_Tab);
  EXPECT_FALSE(about.lblWeb->font().bold()) << "plain again once the focus has gone";
  about.lblMail->setFocus();
  QTest::keyClick(about.lblMail, Qt::Key_Space);
  EXPECT_EQ(opened.Addresses,
            (std::vector<std::string>{TfmAbout::HomePage,
                                      std::string("mailto:") + TfmAbout::MailAddress}));
  EXPECT_TRUE(about.isVisible()) << "a link closes nothing";
  about.Memo1->setFocus();
  QTest::keyClick(about.Memo1, Qt::Key_Return);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

// The terms ask for their notice in the documentation of every copy: the copyright file that
// the package carries holds the window's text, word for word.
TEST_F(AboutTest, TermsAreTheOnesThePackageCarries) {
  TfmAbout about;
  QFile file(QStringLiteral(VD_TEST_DATA_DIR "/../../desktop/copyright"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString carried = QString::fromUtf8(file.readAll()).simplified();
  const QString terms = about.Memo1->toPlainText().simplified();
  ASSERT_GT(terms.size(), 500);
  EXPECT_TRUE(carried.contains(terms)) << terms.toStdString();
}

TEST(ShellOpen, HandsTheAddressToTheDesktopAsOneUrl) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  // Characters a shell would act on stay part of the address.
  const std::string addresses[] = {"mailto:dial@example.org?subject=a b;$(rm -rf ~)&x='1'",
                                   "https://velvetdial.example.org/a b\"|c"};
  for (const std::string& address : addresses) ShellOpen(address);
  QDesktopServices::unsetUrlHandler("mailto");
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(catcher.Urls.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(catcher.Urls[i], QUrl(QString::fromStdString(addresses[i])));
  EXPECT_EQ(catcher.Urls[0].scheme(), "mailto");
  EXPECT_EQ(catcher.Urls[1].host(), "velvetdial.example.org");
}

TEST_F(AboutTest, InformationModeOpensANewWindowEachTimeAndFreesItWhenClosed) {
  clock->show();
  clock->ShowAbout(false);
  clock->ShowAbout(false);
  const std::vector<TfmAbout*> windows = VisibleAboutWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NE(windows[0], windows[1]);
  for (TfmAbout* about : windows) {
    EXPECT_EQ(about->bAgree->text(), "OK");
    EXPECT_TRUE(about->bDisagree->isHidden());
    const QRect screen = about->screen()->availableGeometry();
    EXPECT_LE((about->frameGeometry().center() - screen.center()).manhattanLength(), 2);
  }
  // OK closes one, the close box the other; each is freed, and nothing else changes.
  QPointer<TfmAbout> first = windows[0], second = windows[1];
  first->bAgree->click();
  second->close();
  ProcessEvents();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(TermsNotAccepted);
  EXPECT_TRUE(clock->isVisible());
  EXPECT_TRUE(TRegistry().KeyExists(SettingsKey));

  // Escape closes an information window too.
  clock->ShowAbout(false);
  QPointer<TfmAbout> third = VisibleAboutWindows().at(0);
  QTest::keyClick(third.data(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_TRUE(third.isNull());
  EXPECT_TRUE(clock->isVisible());
}

TEST_F(AboutTest, TermsModeAsksModallyAndFreesTheWindowOnceAnswered) {
  QPointer<TfmAbout> asked;
  bool pendingWhileOpen = false;
  ModalAnswer agree([&](QDialog& d) {
    asked = &dynamic_cast<TfmAbout&>(d);
    pendingWhileOpen = TermsNotAccepted;
    EXPECT_EQ(asked->bAgree->text(), "I Agree");
    EXPECT_FALSE(asked->bDisagree->isHidden());
    // Enter in the terms presses the default button, "I Agree".
    d.show();
    QTest::keyClick(asked->Memo1, Qt::Key_Return);
    return d.result();
  });
  clock->ShowAbout(true);
  EXPECT_EQ(agree.Runs, 1);
  EXPECT_TRUE(pendingWhileOpen);
  EXPECT_FALSE(TermsNotAccepted);
  EXPECT_TRUE(asked.isNull());
  EXPECT_TRUE(VisibleAboutWindows().empty());
}

TEST_F(AboutTest, EscapeInTheTermsRefusesThemAsIDontAgreeDoes) {
  ModalAnswer escape([](QDialog& d) {
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    return d.result();
  });
  clock->show();
  clock->ShowAbout(true);
  EXPECT_TRUE(TermsNotAccepted);
  // The refusal closed the clock (without saving) and deleted the settings key.
  EXPECT_FALSE(clock->isVisible());
  EXPECT_FALSE(TRegistry().KeyExists(SettingsKey));
  EXPECT_TRUE(app.Terminated());
}

TEST(FirstRun, AskedAgainAtEveryStartUntilAccepted) {
  TempConfigHome home;
  MessageRecorder messages;
  FakeNotificationArea area;
  TermsNotAccepted = false;
  ModalAnswer refuse([](QDialog& d) {
    dynamic_cast<TfmAbout&>(d).bDisagree->click();
    return int(QDialog::Rejected);
  });
  for (int start = 1; start <= 2; ++start) {
    TForm1 clock(&area);
    EXPECT_EQ(refuse.Runs, start);
    EXPECT_TRUE(TermsNotAccepted);
    EXPECT_FALSE(TRegistry().KeyExists(SettingsKey));
    SettingsStore.reset();
    TermsNotAccepted = false;  // a new start of the program
  }
  EXPECT_TRUE(messages.Boxes.empty());
}

}  // namespace
}  // namespace vd::test

#include "TfmAboutTest.moc"
