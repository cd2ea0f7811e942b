/*
 * Tests the tray icon component against a fake notification area: each test drives SetActive, the
 * setters, NotifyCallback or destruction, and then checks the messages and records the fake area
 * received. The fake can refuse chosen messages, so the tests also cover what stays unchanged
 * after a refusal and that the next write retries it. They also cover the window the area is told
 * to wait for or forget. Tip cutting and callback dispatch run as parameterised tables whose
 * PrintTo overloads name each case.
 */
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCursor>
#include <QPixmap>

#include "GuiFixtures.h"
#include "trayicon/TTaskIcon.h"

namespace vd {
namespace {

using FakeArea = test::FakeNotificationArea;

// A one-colour square icon. Tests compare cacheKey values, so a check passes only when the record
// carries this very icon, not merely one that looks the same.
QIcon FilledIcon(Qt::GlobalColor colour, int size = 16) {
  QPixmap pixmap(size, size);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// The area is declared first, so it is built before the icon and destroyed after it. The icon's
// destructor still sends to the area and tells it to forget the window.
class TTaskIconTest : public ::testing::Test {
 protected:
  FakeArea area;
  // Held by unique_ptr so that a test can destroy the icon with reset and then inspect the area,
  // which is still alive.
  std::unique_ptr<TTaskIcon> ti = std::make_unique<TTaskIcon>(nullptr, &area);
};

// Only a change of state sends anything. Deactivating an icon that was never added is silent, two
// activations give a single add, and two deactivations give a single delete.
TEST_F(TTaskIconTest, ActivatingTwiceAddsOnceAndDeactivatingWhileInactiveSendsNothing) {
  ti->SetActive(false);
  EXPECT_TRUE(area.requests.empty());

  ti->SetActive(true);
  ti->SetActive(true);
  EXPECT_TRUE(ti->Active());
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD}));

  ti->SetActive(false);
  ti->SetActive(false);
  EXPECT_FALSE(ti->Active());
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_DELETE}));
}

// After a refused add, the area holds this window in its waiting list. A second SetActive(true)
// sends the add again, even though the requested state did not change.
TEST_F(TTaskIconTest, RefusedAddLeavesItInactiveWaitingAndTheNextWriteTriesAgain) {
  area.refused = {NIM_ADD};
  ti->SetActive(true);
  EXPECT_FALSE(ti->Active());
  EXPECT_EQ(area.waiting, (std::vector<TNotifyIconWindow*>{ti.get()}));

  area.refused.clear();
  ti->SetActive(true);
  EXPECT_TRUE(ti->Active());
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_ADD}));
}

// A refused delete leaves Active true, so the repeated SetActive(false) is not skipped and sends a
// second delete.
TEST_F(TTaskIconTest, RefusedDeleteLeavesItActiveAndTheNextWriteTriesAgain) {
  ti->SetActive(true);
  area.refused = {NIM_DELETE};
  ti->SetActive(false);
  EXPECT_TRUE(ti->Active());

  area.refused.clear();
  ti->SetActive(false);
  EXPECT_FALSE(ti->Active());
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_DELETE, NIM_DELETE}));
}

TEST_F(TTaskIconTest, AddRecordNamesThisWindowTheIconAndTheCallback) {
  const QIcon picture = FilledIcon(Qt::blue);
  ti->SetIcon(picture);
  ti->SetToolTip("VelvetDial");
  ti->SetTaskIconID(7);
  ti->SetActive(true);

  ASSERT_EQ(area.requests.size(), 1u);
  const TNotifyIconData& data = area.requests[0].data;
  // These constants are pinned exactly, and the modify at 541 carries the same flags value as the
  // add.
  EXPECT_EQ(data.cbSize, 88u);
  EXPECT_EQ(data.hWnd, ti.get());
  EXPECT_EQ(data.uID, 7u);
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.uCallbackMessage, 1024u);
  EXPECT_EQ(data.hIcon.cacheKey(), picture.cacheKey());
  EXPECT_STREQ(data.szTip.data(), "VelvetDial");
}

// While the icon is inactive, the setters send nothing. The next add picks up the icon, the tip
// and the identifier as they were stored.
TEST_F(TTaskIconTest, ChangesWhileInactiveAreOnlyStoredAndTheNextAddUsesThem) {
  ti->SetActive(true);
  ti->SetActive(false);
  area.requests.clear();

  const QIcon picture = FilledIcon(Qt::red);
  ti->SetIcon(picture);
  ti->SetToolTip("later");
  ti->SetTaskIconID(3);
  EXPECT_TRUE(area.requests.empty());

  ti->SetActive(true);
  ASSERT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD}));
  EXPECT_EQ(area.requests[0].data.hIcon.cacheKey(), picture.cacheKey());
  EXPECT_EQ(area.Tip(0), "later");
  EXPECT_EQ(area.requests[0].data.uID, 3u);
}

TEST_F(TTaskIconTest, ChangesWhileActiveSendAFreshRecordAndEqualValuesSendNothing) {
  ti->SetToolTip("first");
  ti->SetActive(true);
  area.requests.clear();

  ti->SetToolTip("second");
  ASSERT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_MODIFY}));
  EXPECT_EQ(area.Tip(0), "second");
  EXPECT_EQ(area.requests[0].data.uFlags, 7u);

  const QIcon picture = FilledIcon(Qt::green);
  ti->SetIcon(picture);
  ASSERT_EQ(area.requests.size(), 2u);
  EXPECT_EQ(area.requests[1].message, NIM_MODIFY);
  EXPECT_EQ(area.requests[1].data.hIcon.cacheKey(), picture.cacheKey());

  // Each of these values equals the stored one: the same tip, the icon read back from Icon(), and
  // identifier 0, which was never changed in this test. None of them sends a modify.
  ti->SetToolTip("second");
  ti->SetIcon(ti->Icon());
  ti->SetTaskIconID(0);
  EXPECT_EQ(area.requests.size(), 2u);

  // A changed identifier is sent in a modify's record, as 557 shows.
  ti->SetTaskIconID(9);
  ASSERT_EQ(area.requests.size(), 3u);
  EXPECT_EQ(area.requests[2].message, NIM_MODIFY);
  EXPECT_EQ(area.requests[2].data.uID, 9u);
}

// The modify carries identifier 2, but the delete names identifier 1, the one the add registered.
TEST_F(TTaskIconTest, DeleteSendsTheRecordOfTheAddEvenAfterTheIdentifierChanged) {
  ti->SetTaskIconID(1);
  ti->SetActive(true);
  ti->SetTaskIconID(2);
  ti->SetActive(false);
  ASSERT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
  EXPECT_EQ(area.requests[2].data.uID, 1u);
}

// Even when the modify is refused, the property keeps the new tip and the icon stays active.
TEST_F(TTaskIconTest, RefusedModifyChangesNothingInTheComponent) {
  ti->SetActive(true);
  area.refused = {NIM_MODIFY};
  ti->SetToolTip("kept");
  EXPECT_EQ(ti->ToolTip(), "kept");
  EXPECT_TRUE(ti->Active());
}

// Adding a 32 by 32 pixmap to the caller's icon afterwards leaves the stored icon with only its 16
// by 16 size.
TEST_F(TTaskIconTest, TheIconIsACopyThatTheCallerCanChangeAfterwards) {
  QIcon mine = FilledIcon(Qt::yellow, 16);
  ti->SetIcon(mine);
  mine.addPixmap(QPixmap(32, 32));
  EXPECT_EQ(ti->Icon().availableSizes(), (QList<QSize>{QSize(16, 16)}));
}

TEST_F(TTaskIconTest, DestroyingAnActiveIconRemovesItAndForgetsTheWindow) {
  ti->SetActive(true);
  TTaskIcon* const window = ti.get();
  ti.reset();
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_DELETE}));
  EXPECT_EQ(area.forgotten, (std::vector<TNotifyIconWindow*>{window}));
}

// A refused add leaves nothing to delete. Destruction still tells the area to forget the window,
// so the area keeps no pointer to a destroyed object.
TEST_F(TTaskIconTest, DestroyingAnInactiveIconSendsNothingButForgetsTheWindow) {
  area.refused = {NIM_ADD};
  ti->SetActive(true);  // refused: the area now holds a wait for it
  area.requests.clear();
  TTaskIcon* const window = ti.get();
  ti.reset();
  EXPECT_TRUE(area.requests.empty());
  EXPECT_EQ(area.forgotten, (std::vector<TNotifyIconWindow*>{window}));
}

// The first call finds the icon inactive and raises the event with the icon as sender. Once the
// icon is active, the same call raises nothing.
TEST_F(TTaskIconTest, AreaAvailableIsRaisedOnlyWhileInactive) {
  int raised = 0;
  QObject* sender = nullptr;
  ti->OnAreaAvailable = [&](QObject* s) {
    ++raised;
    sender = s;
  };
  ti->AreaAvailable();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(sender, ti.get());

  ti->SetActive(true);
  ti->AreaAvailable();
  EXPECT_EQ(raised, 1);
}

// Tips: the property keeps 64 characters; the record's 64 bytes keep 63 and the terminator,
// cut between characters.
struct TipCase {
  const char* name;
  std::string tip;
  std::string expectedProperty;
  std::string expectedRecord;
};

// Lets gtest print a case by its name rather than dumping its fields.
void PrintTo(const TipCase& c, std::ostream* os) {
  *os << c.name;
}

class TTaskIconTipTest : public ::testing::TestWithParam<TipCase> {};

// Worked examples from the table below. Seventy copies of a two-byte character make 140 bytes. The
// property keeps 64 characters, or 128 bytes. The record keeps 31 characters (62 bytes), because a
// 32nd would need bytes 63 and 64. In the last case, 62 single bytes plus a three-byte character
// give 65 bytes, so the record drops that whole character and keeps 62.
TEST_P(TTaskIconTipTest, IsCutForThePropertyAndTheRecord) {
  const TipCase& c = GetParam();
  FakeArea area;
  TTaskIcon ti(nullptr, &area);
  ti.SetToolTip(c.tip);
  EXPECT_EQ(ti.ToolTip(), c.expectedProperty);
  ti.SetActive(true);
  ASSERT_EQ(area.requests.size(), 1u);
  const auto& tip = area.requests[0].data.szTip;
  EXPECT_EQ(std::string(tip.data()), c.expectedRecord);
  // The terminator must sit right after the kept text, not only somewhere later in the buffer.
  EXPECT_EQ(tip[c.expectedRecord.size()], '\0');
}

const std::string kE = "\xC3\xA9";         // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";  // €, three bytes

std::string Times(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Tips, TTaskIconTipTest,
    ::testing::Values(
        TipCase{"Short", "VelvetDial", "VelvetDial", "VelvetDial"}, TipCase{"Empty", "", "", ""},
        TipCase{"Exactly63", std::string(63, 'a'), std::string(63, 'a'), std::string(63, 'a')},
        TipCase{"Exactly64", std::string(64, 'b'), std::string(64, 'b'), std::string(63, 'b')},
        TipCase{"Longer", std::string(70, 'c'), std::string(64, 'c'), std::string(63, 'c')},
        TipCase{"TwoByteCharacters", Times(kE, 70), Times(kE, 64), Times(kE, 31)},
        TipCase{"ThreeByteAcrossTheEnd", std::string(62, 'd') + kEuro, std::string(62, 'd') + kEuro,
                std::string(62, 'd')}),
    [](const auto& info) { return std::string(info.param.name); });

// Both tips cut down to the same 64 characters, so the second one counts as unchanged and sends no
// modify.
TEST(TTaskIconTipEquality, ATipEqualAfterTheCutSendsNothing) {
  FakeArea area;
  TTaskIcon ti(nullptr, &area);
  ti.SetToolTip(std::string(70, 'a'));
  ti.SetActive(true);
  ti.SetToolTip(std::string(65, 'a'));
  EXPECT_EQ(area.Messages(), (std::vector<std::uint32_t>{NIM_ADD}));
}

// Callback messages: which event, if any, each raises.
enum class Raised { None, Click, DblClick, RightClick };

struct CallbackCase {
  const char* name;
  std::uint32_t taskIconID;
  std::uint32_t wParam;
  std::uint32_t lParam;
  Raised expected;
};

void PrintTo(const CallbackCase& c, std::ostream* os) {
  *os << c.name;
}

class TTaskIconCallbackTest : public ::testing::TestWithParam<CallbackCase> {};

// Handlers record each event and its sender. The right-click handler also records the coordinates
// it was given.
TEST_P(TTaskIconCallbackTest, RaisesTheMatchingEventOnly) {
  const CallbackCase& c = GetParam();
  FakeArea area;
  TTaskIcon ti(nullptr, &area);
  ti.SetTaskIconID(c.taskIconID);

  std::vector<Raised> raised;
  std::vector<QObject*> senders;
  std::optional<QPoint> at;
  ti.OnClick = [&](QObject* s) {
    raised.push_back(Raised::Click);
    senders.push_back(s);
  };
  ti.OnDblClick = [&](QObject* s) {
    raised.push_back(Raised::DblClick);
    senders.push_back(s);
  };
  ti.OnRightClick = [&](QObject* s, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                        int y) {
    raised.push_back(Raised::RightClick);
    senders.push_back(s);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(shift, Qt::NoModifier);
    at = QPoint(x, y);
  };

  // The expected point is the position read back after the move, not the one requested.
  QCursor::setPos(123, 45);
  const QPoint pointer = QCursor::pos();
  ti.NotifyCallback(c.wParam, c.lParam);

  if (c.expected == Raised::None) {
    EXPECT_TRUE(raised.empty());
    return;
  }
  EXPECT_EQ(raised, (std::vector<Raised>{c.expected}));
  EXPECT_EQ(senders, (std::vector<QObject*>{&ti}));
  if (c.expected == Raised::RightClick) {
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, pointer);
  }
}

// wParam must match the icon's identifier, and lParam names the mouse message. Only the three
// release and double-click messages raise events. Identifiers with the top bit set are ignored
// even when they equal the icon's own.
INSTANTIATE_TEST_SUITE_P(
    Messages, TTaskIconCallbackTest,
    ::testing::Values(CallbackCase{"LeftRelease", 0, 0, WM_LBUTTONUP, Raised::Click},
                      CallbackCase{"LeftDoubleClick", 0, 0, WM_LBUTTONDBLCLK, Raised::DblClick},
                      CallbackCase{"RightRelease", 0, 0, WM_RBUTTONUP, Raised::RightClick},
                      CallbackCase{"LeftPress", 0, 0, 513, Raised::None},
                      CallbackCase{"RightPress", 0, 0, 516, Raised::None},
                      CallbackCase{"MouseMove", 0, 0, 512, Raised::None},
                      CallbackCase{"MiddleRelease", 0, 0, 520, Raised::None},
                      CallbackCase{"AnotherIdentifier", 5, 6, WM_LBUTTONUP, Raised::None},
                      CallbackCase{"OwnIdentifier", 5, 5, WM_RBUTTONUP, Raised::RightClick},
                      CallbackCase{"NegativeIdentifierEvenWhenItIsOurs", 0xFFFFFFFFu, 0xFFFFFFFFu,
                                   WM_LBUTTONUP, Raised::None},
                      CallbackCase{"NegativeIdentifierForIconZero", 0, 0x80000000u,
                                   WM_LBUTTONDBLCLK, Raised::None}),
    [](const auto& info) { return std::string(info.param.name); });

// With no handlers assigned, the three messages that normally raise events must not throw.
TEST(TTaskIconCallbackUnset, MessagesWithoutHandlersAreIgnored) {
  FakeArea area;
  TTaskIcon ti(nullptr, &area);
  for (std::uint32_t m : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP})
    EXPECT_NO_THROW(ti.NotifyCallback(0, m));
}

}  // namespace
}  // namespace vd
