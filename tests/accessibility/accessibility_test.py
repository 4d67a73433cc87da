#!/usr/bin/env python3
"""The window as an assistive tool reads it over AT-SPI.

    accessibility_test.py WINDOW_PROGRAM tree|events|history

Starts a private D-Bus session bus, a virtual X server and the AT-SPI bus on them, runs WINDOW_PROGRAM
(tests/accessibility/accessible_window) there with Qt's accessibility on, and reads it with pyatspi:

  tree    the window's role and name, captions tied to their values and lists, the frequency box's name,
          the chart's name, summary and bars, the UTC and position labels' actions; and that the
          frequency box hears no text change while nothing in it changes (ticks, Enter).
  events  what the tool is told when the GPS signal is lost and when the unit is unplugged, and where the
          focus is left.
  history the History window on two recorded days: each plot a named chart whose description gives its
          span, lowest, highest and last value and the losses, the status band's stretches, the legend's
          swatches as plain graphics, the unit and span lists labelled by their captions, the event list
          a table with its headings, every button reachable by the keyboard, and Zoom in narrowing the span.

Every process it starts is ended before it returns. Exit status 77 (skipped) where pyatspi or
at-spi2-core is not installed.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
WINDOW_TITLE = "KSQ-5528 Tempravox"
# Caption, and the roles of what it names.
CAPTIONS = {
    "Product": {"label"},
    "Manufacturer": {"label"},
    "Serial number": {"label", "combo box"},
    "Firmware": {"label"},
    "UTC": {"label"},
    "GPS position": {"label"},
    "Status": {"status bar"},
    "Dynamic model": {"combo box"},
}
SUMMARY = re.compile(r"^(\d+) satellites? used, average (\d+) dB-Hz$")


class Session:
    """The processes of one run, each in a process group of its own, ended together."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="tempravox-a11y-")
        self.processes = []

    def start(self, args, **options):
        process = subprocess.Popen(args, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
            else:
                # Whatever it started may still run in its group.
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        shutil.rmtree(self.folder, ignore_errors=True)


def wait_for(condition, limit_s, pump=None):
    """Polls `condition` until it gives a true value or `limit_s` passed; returns its last value."""
    deadline = time.monotonic() + limit_s
    while True:
        if pump:
            pump()
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def start_x_server(session):
    """Starts Xvfb on a display of its choice; returns that display's number, or "" when it ended."""
    read_end, write_end = os.pipe()
    with open(os.path.join(session.folder, "xvfb.log"), "w") as log:
        server = session.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp"], pass_fds=(write_end,), stderr=log)
    os.close(write_end)
    # The number, then a newline in a write of its own: a pipe closed before that ends the server.
    display = b""
    deadline = time.monotonic() + 20
    while not display.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        chunk = os.read(read_end, 16) if ready else b""
        if ready and not chunk:
            break
        display += chunk
    os.close(read_end)
    display = display.decode().strip()
    # A server that lost its display to another may have named it before ending, or be left unreachable.
    reachable = lambda: server.poll() is None and subprocess.run(
        ["xdpyinfo", "-display", ":" + display], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if display and wait_for(reachable, 5):
        return display
    if server.poll() is None:
        server.terminate()
        server.wait()
    return ""


def start_environment(session):
    """The session bus, the X server and the AT-SPI bus; returns the environment that reaches them."""
    launcher = next((path for path in BUS_LAUNCHERS if os.access(path, os.X_OK)), None)
    if launcher is None:
        print("SKIP: at-spi2-core (at-spi-bus-launcher) is not installed")
        sys.exit(SKIPPED)
    socket = os.path.join(session.folder, "session-bus")
    address = "unix:path=" + socket
    session.start(["dbus-daemon", "--session", "--nofork", "--address=" + address],
                  stderr=subprocess.DEVNULL)
    if not wait_for(lambda: os.path.exists(socket), 10):
        raise SystemExit("the session bus did not start")

    # Xvfb picks the first free display itself, but two servers starting at once may pick the same one;
    # the one that loses ends at once, and is started again.
    display = ""
    for _ in range(3):
        display = start_x_server(session)
        if display:
            break
    if not display:
        raise SystemExit("the X server did not start")

    environment = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=":" + display,
                       XDG_RUNTIME_DIR=session.folder, QT_QPA_PLATFORM="xcb",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    environment.pop("WAYLAND_DISPLAY", None)
    if "ASAN_OPTIONS" in environment:
        # Debian 12's libxkbcommon-x11 strndup()s an X reply with a bound past the reply's end: valid C
        # (the copy stops at the NUL), which strict string checks count as an overflow.
        environment["ASAN_OPTIONS"] += ":strict_string_checks=0"
    session.start([launcher, "--launch-immediately"], env=environment, stderr=subprocess.DEVNULL)
    # Both the window and pyatspi ask the session bus for the AT-SPI bus once, as they start.
    if not wait_for(lambda: a11y_bus_address(environment), 20):
        raise SystemExit("the AT-SPI bus did not start")
    return environment


def a11y_bus_address(environment):
    asked = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], env=environment, capture_output=True, text=True)
    return asked.returncode == 0 and "unix:" in asked.stdout


class Window:
    """The window program, its commands and what it prints."""

    def __init__(self, session, program, environment):
        with open(os.path.join(session.folder, "window.log"), "w") as log:
            self.process = session.start([program], env=environment, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=log, text=True)
        self.printed = []

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        self.read_until(lambda: "done" in self.printed, 10)
        self.printed.remove("done")

    def read_until(self, condition, limit_s):
        deadline = time.monotonic() + limit_s
        while not condition() and time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], 0.1)
            if ready:
                line = self.process.stdout.readline()
                if not line:
                    break
                self.printed.append(line.strip())
        return condition()


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def targets(node, relation_type):
    found = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == relation_type:
            found += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return found


class Checks:
    """Failures are collected, so one run reports every one."""

    def __init__(self):
        self.failures = []

    def expect(self, holds, what):
        if not holds:
            self.failures.append(what)
            print("FAIL: " + what)

    def finish(self):
        print("%d failure(s)" % len(self.failures))
        return 1 if self.failures else 0


def find_frame(pyatspi, pid, title=WINDOW_TITLE):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is None or application.get_process_id() != pid:
            continue
        for j in range(application.childCount):
            window = application.getChildAtIndex(j)
            if window is not None and window.name == title:
                return window
    return None


def check_tree(pyatspi, frame, window, pump, checks):
    from gi.repository import Atspi

    checks.expect(frame.getRoleName() in ("frame", "dialog"), "the window is a frame or dialog, not a "
                  + frame.getRoleName())
    nodes = list(walk(frame))

    def named(role, name):
        return [node for node in nodes if node.getRoleName() == role and node.name == name]

    values = {}
    for caption_name, roles in CAPTIONS.items():
        captions = named("label", caption_name)
        checks.expect(len(captions) == 1, "one caption %r" % caption_name)
        if not captions:
            continue
        labelled = targets(captions[0], Atspi.RelationType.LABEL_FOR)
        checks.expect({node.getRoleName() for node in labelled} == roles,
                      "%r labels a %s" % (caption_name, " and a ".join(sorted(roles))))
        for node in labelled:
            back = targets(node, Atspi.RelationType.LABELLED_BY)
            checks.expect([caption.name for caption in back] == [caption_name],
                          "the %s %r is labelled by %r" % (node.getRoleName(), node.name, caption_name))
            if node.getRoleName() != "combo box":
                values[caption_name] = node

    boxes = [node for node in nodes if node.getRoleName() == "text"]
    checks.expect([box.name for box in boxes] == ["Output frequency in hertz"],
                  "the frequency box is named: %r" % [box.name for box in boxes])

    charts = [node for node in nodes if node.getRoleName() == "chart"]
    checks.expect(len(charts) == 1 and charts[0].name, "one chart, named")
    if charts:
        chart = charts[0]
        summary = wait_for(lambda: SUMMARY.match(chart.description), 20, pump)
        checks.expect(summary, "the chart's description sums it up: %r" % chart.description)
        if summary:
            bars = [chart.getChildAtIndex(i) for i in range(chart.childCount)]
            checks.expect(len(bars) == int(summary.group(1)) + 1, "a bar for each satellite and the average")
            readings = [bar.queryValue().currentValue for bar in bars]
            checks.expect(all(0 < reading <= 60 for reading in readings), "bars in dB-Hz: %r" % readings)
            checks.expect(round(readings[0]) == int(summary.group(2)) and bars[0].name == "Average",
                          "the average first, as drawn: %r %r" % (bars[0].name, readings[0]))
        checks.expect(not any(node.getRoleName() == "label" and node.name in ("10", "20", "30", "40", "50")
                              for node in walk(chart)), "the grid's captions are not read as content")

    for caption_name, action, key in (("UTC", "Set computer clock", "Ctrl+T"),
                                      ("GPS position", "Open map", "Ctrl+M")):
        node = values.get(caption_name)
        if node is None:
            continue
        actions = node.queryAction()
        offered = [(actions.getName(i), actions.getDescription(i), actions.getKeyBinding(i))
                   for i in range(actions.nActions)]
        # Qt names the action by its kind; what it does is its description.
        checks.expect(offered == [("Press", action, key)],
                      "the %s label offers %r: %r" % (caption_name, action, offered))
    if "GPS position" in values:
        values["GPS position"].queryAction().doAction(0)
        checks.expect(window.read_until(lambda: any(line.startswith("open https://") for line in window.printed), 10),
                      "the position's action opens the map")

    # The frequency box is told of no text change while nothing in it changes: ticks, then Enter.
    box = boxes[0] if boxes else None
    if box is not None:
        changes = []
        listener = Atspi.EventListener.new(lambda event: changes.append(event.type)
                                           if event.source == box else None)
        listener.register("object:text-changed")
        box.queryComponent().grabFocus()
        shown = box.queryText().getText(0, -1)
        wait_for(lambda: False, 2, pump)
        for _ in range(3):
            Atspi.generate_keyboard_event(0xff0d, None, Atspi.KeySynthType.SYM)  # Return
            wait_for(lambda: False, 0.5, pump)
        wait_for(lambda: False, 1, pump)
        listener.deregister("object:text-changed")
        checks.expect(box.queryText().getText(0, -1) == shown, "Enter kept the text %r" % shown)
        checks.expect(changes == [], "no text events while nothing changed: %d" % len(changes))


def check_events(pyatspi, frame, window, pump, checks):
    from gi.repository import Atspi

    heard = []

    def hear(event):
        role = event.source.getRoleName() if event.source is not None else ""
        name = event.source.name if event.source is not None else ""
        # A focus event's detail1 says whether the focus came (1) or went (0).
        kind = event.type + ("+" if event.detail1 else "-") if event.type.endswith("focused") else event.type
        heard.append((kind, role, name))

    listener = Atspi.EventListener.new(hear)
    for kind in ("object:property-change:accessible-name", "object:state-changed:focused"):
        listener.register(kind)

    def status_bars():
        return [node.name for node in walk(frame) if node.getRoleName() == "status bar" and node.name.strip()]

    checks.expect(wait_for(lambda: status_bars() == [" GPS signal OK"], 20, pump),
                  "the status line is a status bar: %r" % status_bars())

    window.command("signal-lost")
    lost = ("object:property-change:accessible-name", "status bar", " No GPS signal")
    checks.expect(wait_for(lambda: lost in heard, 10, pump), "the tool hears the signal lost: %r" % heard)

    box = next(node for node in walk(frame) if node.getRoleName() == "text")
    box.queryComponent().grabFocus()
    wait_for(lambda: False, 1, pump)
    del heard[:]
    window.command("unplug")
    notice = wait_for(lambda: [entry for entry in heard if entry[0].endswith("accessible-name")
                               and entry[1] == "status bar" and entry[2].startswith("No unit found")], 10, pump)
    checks.expect(notice, "the tool hears the unit notice: %r" % heard)
    wait_for(lambda: False, 1, pump)
    gained = [entry[1:] for entry in heard if entry[0] == "object:state-changed:focused+"]
    checks.expect(gained == [("frame", WINDOW_TITLE)], "the focus goes once, to the window: %r" % gained)
    checks.expect(frame.getState().contains(pyatspi.STATE_ACTIVE), "the window stays active")


HISTORY_TITLE = "History of TVX107C"
PLOTS = ("Satellites used", "Mean C/N0 (dB-Hz)", "Clock drift (ns/s)")
PLOT_DESCRIPTION = re.compile(r"^(.+) (over the last 24 hours|between .+ and .+): lowest (-?[\d.]+), highest (-?[\d.]+), "
                              r"last (-?[\d.]+); (\d+) signal loss(es)? in the span$")
LEGEND = ("Green: locked", "Red: signal lost", "Orange: antenna fault", "Grey: unit absent or not recorded",
          "Black cap: a value beyond the scale")


def check_history(pyatspi, frame, window, pump, checks):
    from gi.repository import Atspi

    window.command("history")
    history = wait_for(lambda: find_frame(pyatspi, window.process.pid, HISTORY_TITLE), 20, pump)
    checks.expect(history is not None, "the History window is on the bus, titled %r" % HISTORY_TITLE)
    if history is None:
        return
    nodes = list(walk(history))
    charts = {node.name: node for node in nodes if node.getRoleName() == "chart"}
    checks.expect(set(charts) == {"Status"} | set(PLOTS), "a chart for the band and each plot: %r" % sorted(charts))
    for name in PLOTS:
        chart = charts.get(name)
        if chart is None:
            continue
        reading = PLOT_DESCRIPTION.match(chart.description)
        checks.expect(reading and reading.group(1) == name and reading.group(2) == "over the last 24 hours"
                      and float(reading.group(3)) <= float(reading.group(5)) <= float(reading.group(4)),
                      "the %s chart says its span, lowest, highest, last value and losses: %r" % (name, chart.description))
    band = charts.get("Status")
    checks.expect(band is not None and re.search(r"Signal lost \d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d to ", band.description),
                  "the band reads as its stretches of trouble: %r" % (band.description if band else None))

    for name in LEGEND:
        swatches = [node for node in nodes if node.name == name]
        checks.expect(len(swatches) == 1, "one legend swatch %r" % name)
        for swatch in swatches:
            try:
                swatch.queryValue()
                adjustable = True
            except NotImplementedError:
                adjustable = False
            checks.expect(not adjustable and swatch.getRoleName() not in ("slider", "spin button", "scroll bar"),
                          "the swatch %r is a plain %s, no value" % (name, swatch.getRoleName()))

    for caption_name in ("Unit", "Span"):
        captions = [node for node in nodes if node.getRoleName() == "label" and node.name == caption_name]
        checks.expect(len(captions) == 1, "one caption %r" % caption_name)
        for caption in captions:
            labelled = targets(caption, Atspi.RelationType.LABEL_FOR)
            checks.expect([node.getRoleName() for node in labelled] == ["combo box"],
                          "%r labels its list" % caption_name)

    tables = [node for node in nodes if node.getRoleName() in ("table", "tree table")]
    checks.expect(len(tables) == 1, "the event list is a table: %r" % sorted({node.getRoleName() for node in nodes}))
    if tables:
        table = tables[0].queryTable()
        headings = [table.getColumnHeader(i).name for i in range(table.nColumns)]
        checks.expect(headings == ["Time (UTC)", "Event", "Duration", "Detail"], "its headings: %r" % headings)
        checks.expect(table.nRows > 0, "its rows are the events")

    buttons = {node.name: node for node in nodes if node.getRoleName() == "push button"}
    for name in ("Export CSV...", "Export picture...", "Delete history...", "Zoom in", "Zoom out", "Whole span"):
        checks.expect(name in buttons and buttons[name].getState().contains(pyatspi.STATE_FOCUSABLE),
                      "the %r button takes the keyboard focus" % name)
    if "Zoom in" in buttons and "Satellites used" in charts:
        buttons["Zoom in"].queryAction().doAction(0)
        chart = charts["Satellites used"]
        checks.expect(wait_for(lambda: chart.description.startswith("Satellites used between "), 10, pump),
                      "Zoom in narrows the span: %r" % chart.description)
        checks.expect(wait_for(lambda: buttons["Whole span"].getState().contains(pyatspi.STATE_ENABLED), 5, pump),
                      "Whole span is there to return")


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("tree", "events", "history"):
        raise SystemExit(__doc__)
    program, run = sys.argv[1], sys.argv[2]
    session = Session()
    try:
        environment = start_environment(session)
        # pyatspi finds the AT-SPI bus through the session bus and the display it is imported with.
        os.environ.update(environment)
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            import pyatspi
            from gi.repository import GLib
        except (ImportError, ValueError) as missing:
            print("SKIP: pyatspi is not installed (%s)" % missing)
            return SKIPPED

        def pump():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)

        window = Window(session, program, environment)
        frame = wait_for(lambda: find_frame(pyatspi, window.process.pid), 30, pump)
        if frame is None:
            desktop = pyatspi.Registry.getDesktop(0)
            seen = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            print("FAIL: the window did not appear on the AT-SPI bus; there: %r, window %s"
                  % ([(a.name, a.get_process_id(), a.childCount) for a in seen if a is not None],
                     "running" if window.process.poll() is None else "ended with %s" % window.process.returncode))
            for name in ("window.log", "xvfb.log"):
                with open(os.path.join(session.folder, name)) as log:
                    print("%s:\n%s" % (name, log.read()))

            return 1
        checks = Checks()
        {"tree": check_tree, "events": check_events, "history": check_history}[run](pyatspi, frame, window, pump, checks)
        return checks.finish()
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
