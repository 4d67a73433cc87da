#!/usr/bin/python3
"""The web console's budgets, in Debian's headless chromium on loopback against `tempravox-monitor --demo`:
  1. first load: bytes transferred (the Resource Timing API's transferSize of the document and of every
     resource until the first unit is shown: headers and bodies), with the browser's cache off;
  2. the first unit shown, ms after navigation began (the page's own `first-unit` mark), over LOADS
     loads, each with the cache off;
  3. the monitor's resident memory (VmRSS, its own and mapped files' parts RssAnon and RssFile, and its
     peak VmHWM, /proc/PID/status; the demo's simulated units run inside it) after SECONDS with the
     page open in 4 browsers (two on the units, two on a unit's 7-day history, which asks again every
     10 s).

  page_budgets.py MONITOR [LOADS (default 20)] [SECONDS (default 60)]"""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'browser'))
import page_test  # noqa: E402  (the browser test's helpers: the program, the browser, waiting)


def memory(pid):
    with open(f'/proc/{pid}/status', encoding='ascii') as status:
        fields = dict(line.split(':', 1) for line in status)
    return {name: int(fields[name].split()[0]) / 1024 for name in ('VmRSS', 'VmHWM', 'RssAnon', 'RssFile')}


def first_unit_ms(driver):
    return page_test.wait_until(lambda: driver.execute_script(
        'const m = performance.getEntriesByName("first-unit"); return m.length ? m[0].startTime : null;'),
        10, 'the first unit')


def main():
    monitor = sys.argv[1]
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    work = tempfile.mkdtemp(prefix='tempravox-page-bench-')
    demo = page_test.Program([monitor, '--demo'])
    drivers = []
    try:
        driver = page_test.start_browser(os.path.join(work, 'profile0'))
        drivers.append(driver)
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        times, sizes = [], []
        for _ in range(loads):
            driver.get('about:blank')
            driver.get(demo.url)
            shown = first_unit_ms(driver)
            times.append(shown)
            sizes.append(driver.execute_script('''
                const shown = arguments[0];
                const entries = [performance.getEntriesByType('navigation')[0],
                                 ...performance.getEntriesByType('resource').filter((e) => e.responseEnd <= shown)];
                return entries.reduce((n, e) => n + e.transferSize, 0);''', shown))
        print(f'first load: {max(sizes) / 1024:.1f} KB transferred at most over {loads} loads (budget 150 KB)')
        print(f'first unit shown: median {statistics.median(times):.0f} ms, '
              f'slowest {max(times):.0f} ms after navigation over {loads} loads (budget 300 ms)')

        for i in range(1, 4):
            drivers.append(page_test.start_browser(os.path.join(work, f'profile{i}')))
        for i, d in enumerate(drivers):
            d.get(demo.url + ('#history=TVX107C&span=604800' if i % 2 else ''))
        time.sleep(seconds)
        m = memory(demo.process.pid)
        print(f'monitor with the page open in 4 browsers for {seconds} s: VmRSS {m["VmRSS"]:.1f} MiB '
              f'(RssAnon {m["RssAnon"]:.1f}, RssFile {m["RssFile"]:.1f}), VmHWM {m["VmHWM"]:.1f} MiB (budget 16 MiB)')
    finally:
        for d in drivers:
            d.quit()
        demo.stop()


if __name__ == '__main__':
    main()
