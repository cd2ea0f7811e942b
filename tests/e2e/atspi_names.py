"""What a screen reader finds in one window of the running clock, read from the desktop's
accessibility tree (AT-SPI). Fails (status 1) on a control that takes the keyboard focus
without a name, and on two such controls of the window with one name. What a control is
called is the label that stands for it (its "labelled by" relation), else its own name, as
screen readers take it: on Linux Qt gives a combo box its current text as its name. A group
box labels each control inside it; that caption is the group's, said before the control's
own name, and stands for the control only when it has none.

    atspi_names.py PID TITLE [--min N] [--expect NAME ...] [--list-row TEXT ...]

--min: the window shows at least N controls that take the focus (fewer means the tree was
read too early, or the controls are missing from it: nothing would have been checked).
--expect: a control that takes the focus (or a list) is called NAME, by its label or by its
own name: the names the program gives its controls are there. At least one of --min and
--expect is given.
--list-row: the window has a list, and a row of it is announced with a text holding each
TEXT. Prints the controls it found, one "role: label (name)" per line. Run it with Debian's
own interpreter (/usr/bin/python3), for which pyatspi is installed."""

import argparse
import sys
import time

import pyatspi

CELL_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TABLE_COLUMN_HEADER,
              pyatspi.ROLE_TABLE_ROW_HEADER, pyatspi.ROLE_TABLE_ROW}
LIST_ROLES = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST}


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while being listed
            continue
    return None


def window(pid, title):
    """The shown window with this title, waiting up to ten seconds for it to be there."""
    for _ in range(100):
        app = application(pid)
        if app is not None:
            for win in app:
                if win is not None and win.name == title and \
                        win.getState().contains(pyatspi.STATE_SHOWING):
                    return win
        time.sleep(0.1)
    return None


def descendants(node, depth=0):
    for child in node:
        if child is None:
            continue
        yield child, depth
        # A list's rows and cells are read as the list's own content, below.
        if child.getRole() not in LIST_ROLES and depth < 30:
            yield from descendants(child, depth + 1)


def is_ancestor(candidate, node):
    parent, depth = node.parent, 0
    while parent is not None and depth < 40:
        if parent == candidate:
            return True
        parent, depth = parent.parent, depth + 1
    return False


def label(node):
    """The name of what the node is labelled by, or nothing; a group around the node
    gives it only to a node without a name of its own."""
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and \
                    relation.getNTargets() > 0:
                target = relation.getTarget(0)
                if (node.name or "").strip() and is_ancestor(target, node):
                    return ""
                return (target.name or "").strip()
    except Exception:
        pass
    return ""


def cell_texts(table):
    texts = []
    for cell in table:
        if cell is not None and cell.getRole() not in (pyatspi.ROLE_TABLE_COLUMN_HEADER,):
            texts.append(cell.name or "")
    return texts


def survey(win, args):
    """The controls' lines, what is wrong with them, and how many take the focus."""
    lines, problems, names = [], [], {}
    focusable, lists, called = 0, 0, set()
    for node, _ in descendants(win):
        states = node.getState()
        role = node.getRole()
        if role in CELL_ROLES or not states.contains(pyatspi.STATE_SHOWING):
            continue
        if not states.contains(pyatspi.STATE_FOCUSABLE) and role not in LIST_ROLES:
            continue
        if states.contains(pyatspi.STATE_FOCUSABLE):
            focusable += 1
        if role in LIST_ROLES:
            lists += 1
        own = (node.name or "").strip()
        name = label(node) or own
        called.update({name, own})
        lines.append("%s: %s (%s)" % (node.getRoleName(), name or "(no name)", own))
        if not name:
            problems.append("a %s without a name" % node.getRoleName())
        elif name in names:
            problems.append("\"%s\" names both a %s and a %s" % (name, names[name], node.getRoleName()))
        names.setdefault(name, node.getRoleName())
        if role in LIST_ROLES and args.list_row:
            rows = cell_texts(node)
            if not any(all(text in row for text in args.list_row) for row in rows):
                problems.append("no row of \"%s\" says %s (rows: %s)"
                                % (name, " and ".join(args.list_row), rows))
    if focusable < args.min:
        problems.append("%d controls take the focus, not at least %d" % (focusable, args.min))
    missing = [name for name in args.expect if name not in called]
    if missing:
        problems.append("no control called %s" % ", ".join("\"%s\"" % n for n in missing))
    if args.list_row and not lists:
        problems.append("no list to find a row in")
    return lines, problems, focusable, missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("title")
    parser.add_argument("--min", type=int, default=0)
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--list-row", action="append", default=[])
    args = parser.parse_args()
    if args.min <= 0 and not args.expect:
        parser.error("give --min or --expect: an empty reading would pass")

    win = window(args.pid, args.title)
    if win is None:
        print("FAIL: no window \"%s\" in the accessibility tree" % args.title, file=sys.stderr)
        return 1
    # A window just mapped may still be filling its part of the tree: read it again for a
    # few seconds while it shows fewer controls or names than it should.
    for _ in range(25):
        lines, problems, focusable, missing = survey(win, args)
        if focusable >= args.min and not missing:
            break
        time.sleep(0.2)
    for line in lines:
        print(line)
    for problem in problems:
        print("FAIL: %s: %s" % (args.title, problem), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
