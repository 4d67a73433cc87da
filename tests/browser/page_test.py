#!/usr/bin/python3
"""The monitor's web console in Debian's chromium (headless, driven by chromium-driver), on the demo's
simulated units: the page loads with no console error and shows the units, an unplug shows within 3 s,
the History view draws and its CSV downloads, a phone's viewport needs no sideways scrolling, every
control is reached with the keyboard, axe-core finds no serious violation, a serial that is markup
shows as text, and behind --web-config the page comes over TLS with its certificate, only with the
password.

  page_test.py --monitor PATH --hostile PATH --axe PATH/axe.min.js [unittest options]
  page_test.py --monitor PATH --screenshots DIR    (the README's pictures, no test)

Exits 77 (skipped) where chromium, chromium-driver or python3-selenium is not installed."""

import argparse
import base64
import hashlib
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import warnings

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    webdriver = None

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
DEMO_SERIALS = ['TVX200D', 'TVX104A', 'TVX106B', 'TVX107C']
ARGS = None


class Program:
    """A program that prints its page's address on its first line of standard output; the lines of its
    standard error are kept with the monotonic time they came."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        stdin=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read_errors, daemon=True)
        self.reader.start()
        first = self.process.stdout.readline()
        if '://' not in first:
            raise RuntimeError(f'{command[0]} printed no address: {first!r}')
        self.url = first[first.index('http'):].split()[0]

    def _read_errors(self):
        for line in self.process.stderr:
            self.lines.put((time.monotonic(), line.rstrip('\n')))

    def wait_for_line(self, text, timeout):
        """The monotonic time the first line holding `text` came, from now on (lines that came before are
        passed over)."""
        start = time.monotonic()
        end = start + timeout
        while time.monotonic() < end:
            try:
                when, line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                break
            if text in line and when >= start:
                return when
        raise AssertionError(f'no line with {text!r} within {timeout} s')

    def stop(self):
        self.process.terminate()
        try:
            status = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise
        self.reader.join(timeout=5)
        self.process.stdout.close()
        self.process.stderr.close()
        return status


def start_browser(profile, downloads=None, flags=()):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', f'--user-data-dir={profile}',
                 '--window-size=1280,1000', *flags]:
        options.add_argument(flag)
    # Root has no user namespace sandbox to enter; anyone else keeps chromium's sandbox.
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    if downloads:
        driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
    return driver


def wait_until(condition, timeout, what):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f'{what}: not within {timeout} s')
        time.sleep(0.05)


def card_states(driver):
    """Serial -> state text of every unit card shown."""
    return driver.execute_script(
        'return Object.fromEntries(Array.from(document.querySelectorAll("#units .unit"), '
        '(u) => [u.querySelector(".serial").textContent, u.querySelector(".state").textContent]));')


def console_errors(driver):
    return [entry for entry in driver.get_log('browser') if entry['level'] == 'SEVERE']


def use_phone_viewport(driver, phone):
    if phone:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})
    else:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def open_history(driver, program, serial, span):
    driver.get(f'{program.url}#history={serial}&span={span}')
    wait_until(lambda: driver.find_element(By.ID, 'summary').text.startswith('Locked'), 20, 'the history summary')


class DemoPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='tempravox-browser-')
        cls.demo = Program([ARGS.monitor, '--demo'])
        cls.driver = start_browser(os.path.join(cls.work, 'profile'), os.path.join(cls.work, 'downloads'))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        status = cls.demo.stop()
        shutil.rmtree(cls.work, ignore_errors=True)
        assert status == 0, f'the demo ended with status {status}'

    def setUp(self):
        use_phone_viewport(self.driver, False)
        self.driver.get(self.demo.url)
        wait_until(lambda: len(card_states(self.driver)) == len(DEMO_SERIALS), 10, 'the demo units')

    def test_the_demo_units_appear_without_a_console_error(self):
        self.assertEqual(sorted(card_states(self.driver)), sorted(DEMO_SERIALS))
        # Every unit's values come with it: the locked ones say how many satellites they use.
        wait_until(lambda: card_states(self.driver)['TVX104A'] == 'Locked', 30, 'TVX104A locked')
        self.assertTrue(card_states(self.driver)['TVX200D'].startswith('Not open'))
        open_history(self.driver, self.demo, 'TVX107C', 86400)
        self.assertEqual(console_errors(self.driver), [])

    def test_an_unplug_shows_within_3_seconds(self):
        unplugged = self.demo.wait_for_line('demo: TVX107C unplugged', 40)
        wait_until(lambda: card_states(self.driver)['TVX107C'] == 'Unplugged', 10, 'TVX107C unplugged')
        shown = time.monotonic() - unplugged
        print(f'the unplug shown {shown:.2f} s after the demo unplugged the unit', file=sys.stderr)
        self.assertLess(shown, 3.0)
        self.demo.wait_for_line('demo: TVX107C plugged back in', 20)
        wait_until(lambda: card_states(self.driver)['TVX107C'] != 'Unplugged', 10, 'TVX107C back')

    def test_the_history_draws_and_its_csv_downloads(self):
        open_history(self.driver, self.demo, 'TVX107C', 604800)
        wait_until(lambda: self.driver.find_element(By.ID, 'stability-note').text.startswith('OADEV'), 20,
                   'the stability plot')
        # Each canvas has more than one colour in it: the band its states, a plot its values on white.
        colours = self.driver.execute_script('''
            return Array.from(document.querySelectorAll('#history-view canvas'), (c) => {
              const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
              const seen = new Set();
              for (let i = 0; i < data.length; i += 4) seen.add(data.slice(i, i + 4).join());
              return seen.size;
            });''')
        self.assertEqual(len(colours), 5)
        self.assertTrue(all(n > 1 for n in colours), colours)
        self.assertIn('signal lost', self.driver.find_element(By.ID, 'events').text)

        link = self.driver.find_element(By.ID, 'csv')
        self.assertEqual(link.get_attribute('download'), 'TVX107C-7days.csv')
        link.click()
        path = os.path.join(self.work, 'downloads', 'TVX107C-7days.csv')
        wait_until(lambda: os.path.exists(path), 20, 'the CSV file')
        with open(path, encoding='utf-8') as csv:
            lines = csv.read().splitlines()
        self.assertTrue(lines[0].startswith('utc,unix_s,locked,'), lines[0])
        self.assertGreater(len(lines), 1000)

    def test_a_phone_needs_no_sideways_scrolling(self):
        use_phone_viewport(self.driver, True)
        for view in ['', '#history=TVX107C&span=86400']:
            with self.subTest(view=view or 'units'):
                self.driver.get(self.demo.url + view)
                wait_until(lambda: len(card_states(self.driver)) == 4 or view, 10, 'the page')
                if view:
                    wait_until(lambda: self.driver.find_element(By.ID, 'summary').text, 20, 'the history')
                widths = self.driver.execute_script(
                    'return [document.documentElement.scrollWidth, window.innerWidth];')
                self.assertLessEqual(widths[0], widths[1], widths)

    def test_every_control_is_reached_with_the_keyboard(self):
        script = '''return Array.from(document.querySelectorAll('a[href], button'))
                      .filter((e) => e.offsetParent !== null).map((e) => e.textContent + '|' + e.getAttribute('aria-label'));'''
        reached_by_tab = '''const e = document.activeElement;
                            return e.textContent + '|' + e.getAttribute('aria-label');'''
        for view in ['', '#history=TVX107C&span=86400']:
            with self.subTest(view=view or 'units'):
                if view:
                    open_history(self.driver, self.demo, 'TVX107C', 86400)
                controls = self.driver.execute_script(script)
                self.assertGreater(len(controls), 3)
                body = self.driver.find_element(By.TAG_NAME, 'body')
                body.click()
                reached = set()
                for _ in range(len(controls) + 2):
                    self.driver.switch_to.active_element.send_keys(Keys.TAB)
                    reached.add(self.driver.execute_script(reached_by_tab))
                self.assertEqual(set(controls) - reached, set())
        # A link opened from the keyboard: Enter on a unit's History link shows its history.
        self.driver.get(self.demo.url)
        wait_until(lambda: len(card_states(self.driver)) == 4, 10, 'the units')
        self.driver.find_element(By.CSS_SELECTOR, '[aria-label="History of TVX104A"]').send_keys(Keys.ENTER)
        wait_until(lambda: self.driver.find_element(By.ID, 'history-title').text == 'History of TVX104A', 5,
                   'the history by keyboard')

    def test_axe_finds_no_serious_violation(self):
        with open(ARGS.axe, encoding='utf-8') as source:
            axe = source.read()
        for view in ['', '#history=TVX107C&span=86400']:
            for phone in [False, True]:
                with self.subTest(view=view or 'units', phone=phone):
                    use_phone_viewport(self.driver, phone)
                    if view:
                        open_history(self.driver, self.demo, 'TVX107C', 86400)
                    self.driver.execute_script(axe)
                    result = self.driver.execute_async_script(
                        'const done = arguments[arguments.length - 1];'
                        'axe.run(document).then((r) => done(r.violations.map((v) => '
                        '({id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.html)}))));')
                    serious = [v for v in result if v['impact'] in ('serious', 'critical')]
                    self.assertEqual(serious, [])


class WebConfig(unittest.TestCase):
    """The demo behind --web-config: TLS with a certificate of its own CA, and a password. The browser
    trusts that one server key alone; without the password it gets 401, with it the page."""

    def test_the_page_over_tls_only_with_the_password(self):
        work = tempfile.mkdtemp(prefix='tempravox-browser-')
        with open(os.path.join(work, 'san'), 'w', encoding='ascii') as san:
            san.write('subjectAltName=IP:127.0.0.1\n')
        key = ['openssl', 'req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes']
        for command in [key + ['-x509', '-days', '2', '-subj', '/CN=test-ca', '-keyout', 'ca.key', '-out', 'ca.crt'],
                        key + ['-subj', '/CN=127.0.0.1', '-keyout', 'server.key', '-out', 'server.csr'],
                        ['openssl', 'x509', '-req', '-in', 'server.csr', '-CA', 'ca.crt', '-CAkey', 'ca.key',
                         '-CAcreateserial', '-days', '2', '-extfile', 'san', '-out', 'server.crt']]:
            subprocess.run(command, cwd=work, check=True, capture_output=True)
        # The one key the browser is told to trust: the SHA-256 of the server certificate's public key.
        public = subprocess.run(['openssl', 'x509', '-in', 'server.crt', '-pubkey', '-noout'], cwd=work, check=True,
                                capture_output=True).stdout
        der = subprocess.run(['openssl', 'pkey', '-pubin', '-outform', 'der'], input=public, check=True,
                             capture_output=True).stdout
        spki = base64.b64encode(hashlib.sha256(der).digest()).decode()
        password = 'correct horse battery staple'
        with warnings.catch_warnings():
            warnings.simplefilter('ignore', DeprecationWarning)
            import crypt  # libxcrypt's bcrypt, as the monitor checks it
            hashed = crypt.crypt(password, crypt.mksalt(crypt.METHOD_BLOWFISH, rounds=32))
        config = os.path.join(work, 'web.yml')
        with open(config, 'w', encoding='ascii') as f:
            f.write(f'tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n'
                    f'basic_auth_users:\n  console: "{hashed}"\n')
        demo = Program([ARGS.monitor, '--demo', '--web-config', config])
        stranger = start_browser(os.path.join(work, 'stranger'))
        driver = start_browser(os.path.join(work, 'profile'), flags=[f'--ignore-certificate-errors-spki-list={spki}'])
        status = 'const n = performance.getEntriesByType("navigation")[0]; return n ? n.responseStatus : null;'
        units = 'return document.querySelectorAll("#units").length;'
        try:
            self.assertTrue(demo.url.startswith('https://'), demo.url)
            # A browser that does not trust the certificate gets no page at all.
            stranger.get(demo.url)
            self.assertEqual(stranger.execute_script(units), 0)

            driver.get(demo.url)
            self.assertEqual(driver.execute_script(status), 401)
            self.assertEqual(driver.execute_script(units), 0)

            driver.execute_cdp_cmd('Network.enable', {})
            token = base64.b64encode(f'console:{password}'.encode()).decode()
            driver.execute_cdp_cmd('Network.setExtraHTTPHeaders', {'headers': {'Authorization': f'Basic {token}'}})
            driver.get(demo.url)
            self.assertEqual(driver.execute_script(status), 200)
            wait_until(lambda: len(card_states(driver)) == len(DEMO_SERIALS), 20, 'the demo units over TLS')
            self.assertEqual(driver.execute_script('return location.protocol;'), 'https:')
        finally:
            stranger.quit()
            driver.quit()
            demo.stop()
            shutil.rmtree(work, ignore_errors=True)


class HostileSerials(unittest.TestCase):
    def test_serials_of_markup_show_as_text(self):
        serials = ['<script>hostile=1</script>&amp;', '<img src=x onerror=hostile=2>']
        work = tempfile.mkdtemp(prefix='tempravox-browser-')
        program = Program([ARGS.hostile, os.path.join(work, 'history.sqlite')])
        driver = start_browser(os.path.join(work, 'profile'))
        markup = 'return [window.hostile, document.querySelectorAll("img, main script, #units b").length];'
        try:
            driver.get(program.url)
            wait_until(lambda: len(card_states(driver)) == 2, 10, 'the units')
            self.assertEqual(sorted(card_states(driver)), sorted(serials))
            self.assertEqual(driver.execute_script(markup), [None, 0])
            driver.get(f'{program.url}#history={urllib.parse.quote(serials[0], safe="")}&span=3600')
            wait_until(lambda: driver.find_element(By.ID, 'history-title').text == f'History of {serials[0]}', 10,
                       'the history title')
            self.assertEqual(driver.execute_script(markup), [None, 0])
            self.assertEqual(console_errors(driver), [])
        finally:
            driver.quit()
            program.stop()
            shutil.rmtree(work, ignore_errors=True)


def screenshots(directory):
    """The README's pictures of the demo: the units and a history, on a desktop and on a phone."""
    work = tempfile.mkdtemp(prefix='tempravox-browser-')
    demo = Program([ARGS.monitor, '--demo'])
    driver = start_browser(os.path.join(work, 'profile'))
    try:
        for phone, name in [(False, 'desktop'), (True, 'phone')]:
            use_phone_viewport(driver, phone)
            if not phone:
                driver.set_window_size(1280, 900)
            driver.get(demo.url)
            wait_until(lambda: card_states(driver).get('TVX104A') == 'Locked', 40, 'TVX104A locked')
            driver.save_screenshot(os.path.join(directory, f'page-units-{name}.png'))
            open_history(driver, demo, 'TVX107C', 604800)
            time.sleep(0.5)
            if not phone:
                driver.set_window_size(1280, 1400)
            driver.save_screenshot(os.path.join(directory, f'page-history-{name}.png'))
    finally:
        driver.quit()
        demo.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--monitor', required=True)
    parser.add_argument('--hostile')
    parser.add_argument('--axe')
    parser.add_argument('--screenshots')
    ARGS, rest = parser.parse_known_args()
    missing = [p for p in (CHROMIUM, CHROMEDRIVER) if not os.path.exists(p)]
    if webdriver is None or missing:
        print('skipped: needs chromium, chromium-driver and python3-selenium (scripts/install-deps.sh test)')
        return 77
    if ARGS.screenshots:
        screenshots(ARGS.screenshots)
        return 0
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
