#!/usr/bin/env bash
# Kills the real clock with SIGKILL, again and again, while it saves: 200 alarms, a wall
# clock 120 times fast (so the two-minute save runs about every second), half the kills at
# a random moment and half while a write is under way. After every kill the store must be
# sound (no damaged file set aside at the next start), every setting present, and "Alarms"
# complete and exactly as one save left it: never older than before, never a mixture.
#   kill-test.sh [kills (300)] [program (build/app/velvetdial)]
# Bounded in time: it fails after 10 seconds a kill.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kills="${1:-300}"
program="${2:-$here/../build/app/velvetdial}"
source "$here/fastclock.sh" "$program"

PYTHONPATH="$here" PYTHONDONTWRITEBYTECODE=1 python3 - "$EXE" "$STORE" "$kills" "$libfaketime" "$WORK" <<'PY'
import glob, os, random, shutil, signal, sqlite3, subprocess, sys, time
import alarmvalue as av
from alarmvalue import fail

exe, store, kills, libfaketime, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
SPEED = 120
ALARMS = 200
STEP = 5 * av.MINUTE
TICK = 0.25 * SPEED / 86400  # one tick of the clock's timer, in days of the fast clock
start_moment = av.days(av.datetime.datetime(2024, 3, 5, 14, 0, 0))
t_start = time.time()
deadline = t_start + 10 * kills + 30
seed = os.environ.get("KILL_TEST_SEED", str(int(t_start)))
random.seed(seed)
print("kill moments from seed %s (KILL_TEST_SEED repeats them)" % seed)

def simulated_now():
    return start_moment + (time.time() - t_start) * SPEED / 86400

# All "Each 5 minutes", without sound or text, so each rings and ends at once; their grids
# are staggered by 1.5 s, so at every save some of them have just moved on, and one save's
# alarms fit one moment only: a value put together from two saves fits none.
first = [start_moment + (60 + 1.5 * i) / 86400 for i in range(ALARMS)]
record = lambda i, when: av.alarm_record("K%03d" % i, when, 2)
subprocess.run(["sqlite3", store, "INSERT OR REPLACE INTO reg_values VALUES "
                "('Software\\VelvetDial1.1', 'Alarms', 3, X'%s')"
                % av.alarms_value([record(i, first[i]) for i in range(ALARMS)]).hex()], check=True)
grids = [[first[i]] for i in range(ALARMS)]

def steps(i, when):
    """How many steps of its grid the alarm has moved on, counted as the clock adds them."""
    grid = grids[i]
    while grid[-1] < when:
        grid.append(grid[-1] + STEP)
    if grid[-1] != when:
        fail("K%03d is stored at %r, off its grid" % (i, when))
    return len(grid) - 1

def check_snapshot(label, previous):
    """Opens a copy of the store as the next program would find it and checks it."""
    copy = os.path.join(work, "copy")
    shutil.rmtree(copy, ignore_errors=True)
    os.makedirs(copy)
    for name in glob.glob(store + "*"):
        shutil.copy(name, copy)
    try:
        values = av.read_store(os.path.join(copy, os.path.basename(store)))
        av.check_settings(values)
        kind, data = values.get("Alarms", (None, b""))
        if kind != 3:
            raise ValueError("Alarms is stored as type %r" % kind)
        alarms = av.parse_alarms(data)
    except (ValueError, sqlite3.Error) as e:
        fail("%s: %s" % (label, e))
    if len(alarms) != ALARMS:
        fail("%s: %d alarms stored" % (label, len(alarms)))
    for i, a in enumerate(alarms):
        if (a["name"], a["kind"], a["armed"], a["sound"], a["reminder"]) != ("K%03d" % i, 2, True, "", ""):
            fail("%s: alarm %d is %r" % (label, i, a))
    counts = [steps(i, a["when"]) for i, a in enumerate(alarms)]
    if previous and any(c < p for c, p in zip(counts, previous)):
        fail("%s: an alarm went back to an older save" % label)
    # One save: every alarm last looked at during one pass, a moment long. One that has rung
    # was looked at no earlier than the step before its time; none was due yet.
    rung = [a["when"] - STEP for a, c in zip(alarms, counts) if c > 0]
    if rung and max(rung) >= min(a["when"] for a in alarms) + 2 * TICK:
        fail("%s: the alarms belong to saves at different moments" % label)
    return counts

def damaged_files():
    return glob.glob(store + ".damaged-*")

def start():
    fake = av.moment(simulated_now()).strftime("@%Y-%m-%d %H:%M:%S")
    env = dict(os.environ, LD_PRELOAD=libfaketime, FAKETIME="%s x%d" % (fake, SPEED))
    log = open(os.path.join(work, "clock.log"), "w")
    return subprocess.Popen([exe], env=env, stdout=log, stderr=subprocess.STDOUT)

def message_boxes():
    """Visible windows titled like the clock besides the clock itself: its message boxes."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^VelvetDial$"],
                           capture_output=True, text=True).stdout.split()
    return max(0, len(found) - 1)

counts = check_snapshot("the prepared store", None)
initial = list(counts)
journal = store + "-journal"
mid_write = 0
for n in range(1, kills + 1):
    if time.time() > deadline:
        fail("out of time after %d kills" % (n - 1))
    clock = start()
    if n % 2:
        time.sleep(random.uniform(0.2, 2.5))
    else:
        # A write is under way while its journal is there.
        until = time.time() + 5
        while time.time() < until and not os.path.exists(journal) and clock.poll() is None:
            time.sleep(0.0005)
        time.sleep(random.uniform(0, 0.004))
    boxes = message_boxes() if n % 2 else 0
    clock.send_signal(signal.SIGKILL)
    clock.wait()
    if clock.returncode != -signal.SIGKILL:
        fail("kill %d: the clock had already ended (status %s)" % (n, clock.returncode))
    if boxes:
        fail("kill %d: the clock showed a message box" % n)
    if os.path.exists(journal) and os.path.getsize(journal) > 0:
        mid_write += 1
    counts = check_snapshot("after kill %d" % n, counts)
    if damaged_files():
        fail("before kill %d the clock set the store aside as damaged: %s" % (n, damaged_files()))

# A last start opens what the last kill left, runs and ends normally.
clock = start()
time.sleep(3)
if message_boxes():
    fail("the last start showed a message box")
clock.send_signal(signal.SIGTERM)
try:
    clock.wait(timeout=10)
except subprocess.TimeoutExpired:
    clock.kill()
    fail("the clock did not end after SIGTERM")
counts = check_snapshot("after the last run", counts)
if damaged_files():
    fail("the store was set aside as damaged: %s" % damaged_files())
if sum(counts) <= sum(initial):
    fail("no save changed the alarms: nothing was tested")
print("ok: %d kills survived of %d (%d during a write, the journal left behind); the alarms moved "
      "on %d steps in all; the store always sound, every setting present, \"Alarms\" always one "
      "whole save" % (kills, kills, mid_write, sum(counts) - sum(initial)))
PY
