// The units, live: /api/units asked again every second (a light poll: each answer is a small snapshot,
// and the daemon holds no connection open for it). Each unit's card is kept and its texts changed in
// place, so that keyboard focus stays where it is.
import { element, eventText, frequencyText, numberText, utcText } from './format.js';
import { showHistory, hideHistory } from './history.js';

const PollMs = 1000;
const cards = new Map();  // serial -> { item, fields }
let firstShown = false;
let timer = 0;
let polling = false;

function stateOf(unit) {
  if (!unit.attached) return ['unplugged', 'Unplugged'];
  if (!unit.up) return ['refused', unit.access === 'ok' ? 'Not open' : `Not open: ${unit.access}`];
  if (unit.locked) return ['locked', 'Locked'];
  return ['unlocked', 'Not locked'];
}

function outputText(unit) {
  if (unit.output_enabled === undefined) return '–';
  const frequency = frequencyText(unit.output_frequency_hz);
  return unit.output_enabled ? `${frequency}, on` : `${frequency}, off`;
}

const Rows = [
  ['satellites', 'Satellites', (u) => (u.satellites_used === undefined ? '–' : String(u.satellites_used))],
  ['cno', 'C/N0', (u) => (u.mean_cno_dbhz === undefined ? '–' : `${numberText(u.mean_cno_dbhz, 1)} dB-Hz`)],
  ['drift', 'Drift', (u) => (u.clock_drift_ns_per_s === undefined ? '–' : `${numberText(u.clock_drift_ns_per_s, 1)} ns/s`)],
  ['output', 'Output', outputText],
  ['firmware', 'Firmware', (u) => u.firmware],
  ['recording', 'Recording', (u) => (u.recording.ok ? 'yes' : `${u.recording.state}${u.recording.reason ? `: ${u.recording.reason}` : ''}`)],
];

function makeCard(serial) {
  const item = element('li', 'unit');
  const title = element('h3', 'serial', serial);
  const state = element('p', 'state');
  const list = element('dl');
  const fields = { state };
  for (const [key, label] of Rows) {
    const row = element('div');
    row.append(element('dt', '', label));
    fields[key] = element('dd');
    row.append(fields[key]);
    list.append(row);
  }
  const eventsTitle = element('h4', '', 'Last events');
  fields.events = element('ul', 'last-events');
  const link = element('a', 'history-link', 'History');
  link.href = `#history=${encodeURIComponent(serial)}`;
  link.setAttribute('aria-label', `History of ${serial}`);
  item.append(title, state, list, eventsTitle, fields.events, link);
  return { item, fields };
}

function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function fillCard(card, unit) {
  const [className, text] = stateOf(unit);
  card.fields.state.className = `state ${className}`;
  setText(card.fields.state, text);
  for (const [key, , value] of Rows) setText(card.fields[key], value(unit));
  const events = unit.last_events.slice().reverse();
  const texts = events.map((e) => `${utcText(e.unix_s)} ${eventText(e)}${e.detail ? `: ${e.detail}` : ''}`);
  if (texts.length === 0) texts.push('none since the monitor started');
  const list = card.fields.events;
  if (Array.from(list.children, (li) => li.textContent).join('\n') !== texts.join('\n'))
    list.replaceChildren(...texts.map((t) => element('li', '', t)));
}

function showUnits(units) {
  const list = document.getElementById('units');
  const seen = new Set();
  for (const unit of units) {
    seen.add(unit.serial);
    let card = cards.get(unit.serial);
    if (!card) {
      card = makeCard(unit.serial);
      cards.set(unit.serial, card);
      list.append(card.item);
    }
    fillCard(card, unit);
  }
  for (const [serial, card] of cards)
    if (!seen.has(serial)) {
      card.item.remove();
      cards.delete(serial);
    }
  document.getElementById('units-empty').hidden = units.length > 0;
  if (!firstShown && units.length > 0) {
    firstShown = true;
    performance.mark('first-unit');
  }
}

function setConnection(text, ok) {
  const status = document.getElementById('connection');
  setText(status, text);
  status.className = ok ? 'live' : 'lost';
}

async function poll() {
  if (polling) return;
  polling = true;
  clearTimeout(timer);
  try {
    const answer = await fetch('/api/units', { cache: 'no-store' });
    if (!answer.ok) throw new Error(`${answer.status}`);
    showUnits(await answer.json());
    setConnection(`Live, as of ${utcText(Date.now() / 1000)} UTC`, true);
  } catch (error) {
    setConnection('The monitor does not answer; trying again', false);
  }
  polling = false;
  // A hidden tab asks nothing; it asks again at once when shown.
  if (document.visibilityState === 'visible') timer = setTimeout(poll, PollMs);
}

function route() {
  const params = new URLSearchParams(location.hash.slice(1));
  const serial = params.get('history');
  document.getElementById('units-view').hidden = serial !== null;
  if (serial === null) hideHistory();
  else showHistory(serial, Number(params.get('span')) || 86400);
}

document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') poll();
});
window.addEventListener('hashchange', route);
route();
poll();
