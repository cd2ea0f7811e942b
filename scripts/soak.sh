#!/usr/bin/env bash
# A long run of the real clock under a wall clock 1000 times fast: 100 alarms of each of the
# ten repeat kinds, a tenth of them sound-only (a short sound that ends the reminder by
# itself), the others ringing and ending at once. The 5- and 10-minute kinds have no sound:
# at this speed their next time comes sooner than a real sound can start, play and end. Afterwards every alarm must have fired as
# often as its rule says, counted from the rules here and not from the program, the stored
# alarms must be exactly the state those rules give, resident memory may have grown by less
# than 2 MB since the end of the first simulated day, and no reminder window may be left.
#   soak.sh [simulated days (30)] [program (build/app/velvetdial)]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
days="${1:-30}"
program="${2:-$here/../build/app/velvetdial}"
source "$here/fastclock.sh" "$program"

PYTHONPATH="$here" PYTHONDONTWRITEBYTECODE=1 python3 - "$EXE" "$STORE" "$days" "$libfaketime" "$WORK" <<'PY'
import datetime, math, os, signal, subprocess, sys, time, wave
import alarmvalue as av
from alarmvalue import fail

exe, store, days, libfaketime, work = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5]
SPEED = 1000           # the clock's tick (250 ms) is 250 s of the fast clock: below the 5-minute step
PER_KIND = 100
SOUND_EVERY = 10       # every tenth alarm of a kind is sound-only
QUICK = (2, 3)         # but not of these kinds: 300 and 600 ms apart
SECOND = 1 / 86400
# A reminder due within this long before the stop may still be ringing, or wait for the next
# tick: two ticks and the sound.
PENDING = 2 * 0.25 * SPEED * SECOND + 0.1 * SPEED * SECOND
start = av.days(datetime.datetime(2024, 3, 5, 0, 0, 0))
end = start + days

sound = os.path.join(work, "tick.wav")
with wave.open(sound, "wb") as w:  # 20 ms of 8 kHz mono silence: the sink plays it in real time
    w.setnchannels(1), w.setsampwidth(2), w.setframerate(8000), w.writeframes(bytes(320))

def days_in_month(moment):
    following = (moment.replace(day=28) + datetime.timedelta(days=4)).replace(day=1)
    return (following - moment.replace(day=1)).days

def next_year(when):
    """The same month, day and time one year on: the date, then the time to the millisecond,
    added as the clock adds them (none of these alarms is on 29 February)."""
    m = av.moment(when)
    date = av.days(datetime.datetime(m.year + 1, m.month, m.day))
    ms = round((when - math.floor(when)) * 86400000)
    return date + ms / 86400000

STEPS = {2: 5 * av.MINUTE, 3: 10 * av.MINUTE, 4: 30 * av.MINUTE, 5: 60 * av.MINUTE, 6: 1.0, 7: 7.0}

def advance(kind, when):
    if kind in STEPS:
        return when + STEPS[kind]
    if kind == 8:  # the month in which the reminder ends: these ring at noon, mid-day
        return when + days_in_month(av.moment(when))
    return next_year(when)

def first_time(kind, j):
    """Spread so that every kind rings through the whole run, never near midnight (the
    monthly rule looks at the month of the moment the reminder ends)."""
    if kind in (2, 3, 4, 5):
        return start + 600 * SECOND + j * STEPS[kind] / PER_KIND
    if kind in (6, 7):
        return start + 0.25 + j * STEPS[kind] / PER_KIND
    # Once-only kinds and the long steps: one a day or so over the run, at noon and after.
    day = math.floor(j * days / PER_KIND)
    return start + day + 0.5 + (j % 20) * 10 * av.MINUTE

alarms = []
for kind in range(10):
    for j in range(PER_KIND):
        alarms.append({"name": "R%d-%02d" % (kind, j), "kind": kind, "when": first_time(kind, j),
                       "sound": sound if j % SOUND_EVERY == 0 and kind not in QUICK else ""})
subprocess.run(["sqlite3", store, "INSERT OR REPLACE INTO reg_values VALUES "
                "('Software\\VelvetDial1.1', 'Alarms', 3, X'%s')"
                % av.alarms_value([av.alarm_record(a["name"], a["when"], a["kind"], sound=a["sound"])
                                   for a in alarms]).hex()], check=True)

def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))

def reminder_windows():
    found = subprocess.run(["xdotool", "search", "--name", "^Velvetdial Alarm / Reminder$"],
                           capture_output=True, text=True).stdout.split()
    return len(found)

log = open(os.path.join(work, "clock.log"), "w")
fake = av.moment(start).strftime("@%Y-%m-%d %H:%M:%S")
env = dict(os.environ, LD_PRELOAD=libfaketime, FAKETIME="%s x%d" % (fake, SPEED))
t0 = time.time()
clock = subprocess.Popen([exe], env=env, stdout=log, stderr=subprocess.STDOUT)
simulated = lambda: start + (time.time() - t0) * SPEED * SECOND
rss = {}
try:
    while simulated() < end + 600 * SECOND:
        if clock.poll() is not None:
            fail("the clock ended by itself (status %s) on day %.2f" % (clock.returncode, simulated() - start))
        day = math.floor(simulated() - start)
        if day and day not in rss:
            rss[day] = rss_kb(clock.pid)
            print("day %d: resident %d kB" % (day, rss[day]), flush=True)
        time.sleep(0.5)
    rss["end"] = rss_kb(clock.pid)
    left = reminder_windows()
finally:
    clock.send_signal(signal.SIGTERM)
    try:
        clock.wait(timeout=20)
    except subprocess.TimeoutExpired:
        clock.kill()
        fail("the clock did not end after SIGTERM")

values = av.read_store(store)
av.check_settings(values)
stored = {a["name"]: a for a in av.parse_alarms(values["Alarms"][1])}

# How often each alarm fired, read from the state it was left in, checked against its rule.
fired, total = {}, 0
latest, earliest_next = -math.inf, math.inf  # the last pass lies between these
for a in alarms:
    kept = stored.get(a["name"])
    if a["kind"] == 1:
        count = 0 if kept else 1
        if kept and kept["when"] != a["when"]:
            fail("%s moved" % a["name"])
    elif a["kind"] == 0:
        if not kept or kept["when"] != a["when"]:
            fail("%s is gone or moved" % a["name"])
        count = 0 if kept["armed"] else 1
    else:
        if not kept:
            fail("%s is gone" % a["name"])
        count, when = 0, a["when"]
        while when < kept["when"]:
            when, count = advance(a["kind"], when), count + 1
        if when != kept["when"]:
            fail("%s is stored at %s, not a time its rule gives (the next is %s)"
                 % (a["name"], av.moment(kept["when"]), av.moment(when)))
        if not kept["armed"]:
            fail("%s was disarmed" % a["name"])
    if kept and (kept["kind"], kept["sound"], kept["reminder"]) != (a["kind"], a["sound"], ""):
        fail("%s changed: %r" % (a["name"], kept))
    occurrences = [a["when"]]
    while len(occurrences) <= count:
        occurrences.append(advance(a["kind"], occurrences[-1]) if a["kind"] > 1 else math.inf)
    if count:
        latest = max(latest, occurrences[count - 1])
    earliest_next = min(earliest_next, occurrences[count])
    fired[a["name"]] = (count, occurrences)
    total += count
if len(stored) != len(alarms) - sum(1 for a in alarms if a["kind"] == 1 and fired[a["name"]][0]):
    fail("the store holds alarms that were never made")

# Every alarm fired exactly the occurrences up to one moment, allowing those due in the last
# moments before the stop that had not ended yet.
if latest >= earliest_next + PENDING:
    late = [n for n, (c, occ) in fired.items() if occ[c] + PENDING <= latest]
    fail("missed or doubled: %d alarms disagree with the last firing at %s, e.g. %s"
         % (len(late), av.moment(latest), late[:5]))
if latest < end - 0.01:
    fail("the run ended on %s, before day %g" % (av.moment(latest), days))
expected = sum(sum(1 for w in occ if w <= latest) for c, occ in fired.values())
pending = expected - total
growth = rss["end"] - rss.get(1, rss["end"])
print("ok: %g simulated days, %d alarms; %d reminders fired, the rules give %d up to the last "
      "firing (%d due in the last moments still ringing or waiting for the next tick); the store "
      "holds exactly what the rules give" % (days, len(alarms), total, expected, pending))
print("ok: resident memory %d kB after day 1, %d kB at the end: %+d kB; reminder windows left: %d"
      % (rss.get(1, rss["end"]), rss["end"], growth, left))
if growth >= 2048:
    fail("resident memory grew by %d kB" % growth)
if left:
    fail("%d reminder windows were left behind" % left)
PY
