#include "settings/TfmAbout.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "clock/TForm1.h"
#include "platform/ModalRun.h"
#include "platform/TApplication.h"
#include "settings/SettingsStore.h"

namespace vd {

namespace {

const char* const TermsText =
    "VelvetDial is free to use, at home and at work, for as long as you like.\n\n"
    "You may give copies of VelvetDial to others, provided the program is unchanged and "
    "the notice above, this condition and the following disclaimer are reproduced in the "
    "documentation or other materials that accompany it.\n\n"
    "THIS SOFTWARE IS PROVIDED \"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, "
    "BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A "
    "PARTICULAR PURPOSE, ARE DISCLAIMED. IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY "
    "DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY OR CONSEQUENTIAL DAMAGES, HOWEVER "
    "CAUSED AND ON ANY THEORY OF LIABILITY, ARISING IN ANY WAY OUT OF THE USE OF THIS "
    "SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.";

}  // namespace

TfmAbout::TfmAbout() : QDialog(nullptr, Qt::Tool) {
  setObjectName("fmAbout");
  setWindowTitle("About");
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(473, 364);
  setMinimumSize(200, 100);
  QFont font("Verdana");
  font.setPixelSize(11);
  setFont(font);

  Label1 = new QLabel("VelvetDial v1.2, a desktop clock with alarms and reminders", this);
  Label1->setObjectName("Label1");
  Label3 = new QLabel("All rights reserved.", this);
  Label3->setObjectName("Label3");
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  bAgree = new QPushButton("I Agree", this);
  bAgree->setObjectName("bAgree");
  bAgree->setDefault(true);
  bDisagree = new QPushButton("I Don't Agree", this);
  bDisagree->setObjectName("bDisagree");

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 5, 6, 6);
  layout->addWidget(Label1, 0, 0, 1, 3);
  layout->addWidget(Label3, 1, 0, 1, 3);
  layout->addWidget(Memo1, 2, 0, 1, 3);
  layout->addWidget(bAgree, 3, 0);
  layout->setColumnStretch(1, 1);
  layout->addWidget(bDisagree, 3, 2);
  setTabOrder(Memo1, bAgree);
  setTabOrder(bAgree, bDisagree);

  connect(bAgree, &QPushButton::clicked, this, &TfmAbout::bAgreeClick);
  connect(bDisagree, &QPushButton::clicked, this, &TfmAbout::bDisagreeClick);
  FormCreate();
}

void TfmAbout::FormCreate() { Memo1->setPlainText(TermsText); }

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
  auto* about = new TfmAbout();
  if (Application) Application->Own(about);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    about->move(screen->geometry().center() - about->rect().center());
  if (termsMode) {
    TermsNotAccepted = true;
    RunModal(*about);
  } else {
    about->bAgree->setText("OK");
    about->bDisagree->hide();
    about->show();
  }
}

}  // namespace vd
