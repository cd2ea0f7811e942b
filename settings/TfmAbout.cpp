#include "settings/TfmAbout.h"

#include <memory>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextEdit>

#include "clock/TForm1.h"
#include "platform/desktop/CentreOnScreen.h"
#include "platform/desktop/ShellOpen.h"
#include "platform/desktop/TScreenWatch.h"
#include "platform/widgets/ModalRun.h"
#include "platform/widgets/TApplication.h"
#include "platform/widgets/TColor.h"
#include "platform/widgets/TForm.h"
#include "settings/SettingsStore.h"

namespace vd {

namespace {

// The window is 473 x 364 outside as designed; a sizeable frame with a small caption
// (4-pixel borders, a 17-pixel caption) leaves this client area, in which the controls keep
// their designed places. The frame's own size is the window manager's.
constexpr int kClientWidth = 465;
constexpr int kClientHeight = 339;
// The designed places bring the terms within 4 px and "I Don't Agree" within 3 px of the
// right edge, nearer than the terms and "I Agree" stand from the left (6 and 7 px). The window
// is 2 px wider, the terms as far from its right edge as from its left, and "I Don't Agree"
// as far from the right as "I Agree" from the left.
constexpr int kEdgeRoom = 2;
constexpr int kTermsLeft = 6;
constexpr int kAgreeLeft = 7;
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 25;

const char* const TermsText =
    "VelvetDial is free to use, at home and at work, for as long as you like.\n\n"
    "You may give copies of VelvetDial to others and pass it on by any means, provided the "
    "program is unchanged and the notice above, this condition and the following disclaimer "
    "are reproduced in the documentation or other materials that accompany it.\n\n"
    "THIS SOFTWARE IS PROVIDED \"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, "
    "BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A "
    "PARTICULAR PURPOSE, ARE DISCLAIMED. IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY "
    "DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY OR CONSEQUENTIAL DAMAGES (INCLUDING, "
    "BUT NOT LIMITED TO, LOSS OF DATA OR PROFITS, OR BUSINESS INTERRUPTION), HOWEVER "
    "CAUSED AND ON ANY THEORY OF LIABILITY, ARISING IN ANY WAY OUT OF THE USE OF THIS "
    "SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.";

}  // namespace

TfmAbout::TfmAbout() : QDialog(nullptr, ToolWindowFlags) {
  setObjectName("fmAbout");
  setWindowTitle("About");
  resize(kClientWidth + kEdgeRoom, kClientHeight);
  setMinimumSize(200 - kFrameWidth, 100 - kFrameHeight);
  QFont font("Verdana");
  font.setPixelSize(11);
  setFont(font);

  Label1 = MakeLabel("Label1", "VelvetDial v1.2 by the VelvetDial team", {7, 5}, false);
  lblMail = MakeLabel("lblMail", "", {326, 5}, true);
  lblMail->setText(QStringLiteral("<%1>").arg(QLatin1String(MailAddress)));
  lblMail->adjustSize();
  Label3 = MakeLabel("Label3", "All rights reserved.", {8, 19}, false);

  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setAcceptRichText(false);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No frame line, a soft sunken edge, and the dialog's face colour behind the text.
  Memo1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Memo1->setLineWidth(1);
  Memo1->document()->setDocumentMargin(2);
  QPalette face = Memo1->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Window));
  Memo1->setPalette(face);

  bAgree = new QPushButton("I Agree", this);
  bAgree->setObjectName("bAgree");
  bAgree->setDefault(true);
  lblWeb = MakeLabel("lblWeb", "Home page ...", {95, 315}, true);
  bDisagree = new QPushButton("I Don't Agree", this);
  bDisagree->setObjectName("bDisagree");
  // In the order they are seen: the mail link at the top, the terms, then the bottom row.
  setTabOrder(lblMail, Memo1);
  setTabOrder(Memo1, bAgree);
  setTabOrder(bAgree, lblWeb);
  setTabOrder(lblWeb, bDisagree);
  Memo1->setAccessibleName("Terms of use");
  // The window opens on the terms, where Return presses the default button.
  Memo1->setFocus();

  connect(bAgree, &QPushButton::clicked, this, &TfmAbout::bAgreeClick);
  connect(bDisagree, &QPushButton::clicked, this, &TfmAbout::bDisagreeClick);
  PlaceControls();
  // Centred when shown; on a screen smaller than the window, its title bar stays on it.
  new TScreenWatch(this, true);
  FormCreate();
}

QLabel* TfmAbout::MakeLabel(const char* name, const char* caption, QPoint place, bool link) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->move(place);
  if (link) {
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    label->setCursor(Qt::PointingHandCursor);
    // Reached with Tab too: it then looks as when pointed at, and Return or Space opens it.
    label->setFocusPolicy(Qt::TabFocus);
    label->installEventFilter(this);
    ShowLink(label, false);
  }
  label->adjustSize();
  return label;
}

void TfmAbout::FormCreate() {
  Memo1->setPlainText(TermsText);
}

void TfmAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each window is shown once, in the middle of the screen; the platform window (and so
  // whatever frame it already knows) exists by now.
  if (!event->spontaneous() && !FPlaced) {
    FPlaced = true;
    CentreOnScreen(*this);
  }
}

void TfmAbout::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceControls();
}

void TfmAbout::PlaceControls() {
  // Anchors: the terms grow with the window; the buttons and the home-page link keep their
  // distance to the bottom, "I Don't Agree" also to the right; the top labels stay put.
  const int dy = height() - kClientHeight;
  Memo1->setGeometry(kTermsLeft, 38, width() - 2 * kTermsLeft, 266 + dy);
  bAgree->setGeometry(kAgreeLeft, 311 + dy, 75, 22);
  lblWeb->move(95, 315 + dy);
  bDisagree->setGeometry(width() - kAgreeLeft - 88, 312 + dy, 88, 22);
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event) {
  auto* link = qobject_cast<QLabel*>(watched);
  if (link != lblWeb && link != lblMail) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
      lblWebMouseEnter(link);
      break;
    case QEvent::Leave:
      if (!link->hasFocus()) lblWebMouseLeave(link);
      break;
    case QEvent::FocusIn:
      ShowLink(link, true);
      break;
    case QEvent::FocusOut:
      if (!link->underMouse()) ShowLink(link, false);
      break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                         key->key() == Qt::Key_Space;
      if (!opens || (key->modifiers() & ~Qt::KeypadModifier)) break;
      if (link == lblWeb)
        lblWebClick();
      else
        lblMailClick();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // A click is a left press and release on the link, as with a button.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !link->rect().contains(mouse->position().toPoint()))
        break;
      if (link == lblWeb)
        lblWebClick();
      else
        lblMailClick();
      return true;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void TfmAbout::lblWebMouseEnter(QLabel* link) {
  ShowLink(link, true);
}

void TfmAbout::lblWebMouseLeave(QLabel* link) {
  ShowLink(link, false);
}

void TfmAbout::ShowLink(QLabel* link, bool pointedAt) {
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(pointedAt ? clHighlight : clWindowText));
  link->setPalette(palette);
  QFont font = link->font();
  font.setBold(pointedAt);
  link->setFont(font);
  link->adjustSize();
}

void TfmAbout::lblWebClick() {
  ShellOpen(HomePage);
}

void TfmAbout::lblMailClick() {
  ShellOpen(std::string("mailto:") + MailAddress);
}

void TfmAbout::keyPressEvent(QKeyEvent* event) {
  // "I Don't Agree" is the cancel button: Escape presses it while it is there.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      bDisagree->isVisible()) {
    bDisagree->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfmAbout::bAgreeClick() {
  TermsNotAccepted = false;
  accept();
}

void TfmAbout::bDisagreeClick() {
  TermsNotAccepted = true;
  // During start-up the clock is not the main window yet, so this only hides it.
  if (Form1) Form1->Close();
  if (SettingsStore) {
    SettingsStore->SetRootKey(HKEY_CURRENT_USER);
    try {
      SettingsStore->DeleteKey(SettingsKey);
    } catch (const std::exception&) {
      // Nothing depends on whether the key existed or went away.
    }
  }
  reject();
}

void TForm1::ShowAbout(bool termsMode) {
  if (termsMode) {
    // Asked once, before anything else of the program shows; freed once answered.
    const auto about = std::make_unique<TfmAbout>();
    TermsNotAccepted = true;
    RunModal(*about);
    return;
  }
  // A new window each time, so several can be open; each is freed when it closes.
  auto* about = new TfmAbout();
  about->bAgree->setText("OK");
  about->bDisagree->hide();
  connect(about, &QDialog::finished, about, &QObject::deleteLater);
  // One still open when the program ends goes with the other windows.
  if (Application) Application->Own(about);
  about->show();
}

}  // namespace vd
