// A unit's history as the History window shows it: a span ending now, the status band and the plots
// drawn from the store's columns (one a pixel, each with its minimum, mean and maximum, so a short
// excursion still shows at every span), the span's events and its samples as CSV, and the frequency
// stability of the receiver's clock over the span (at most a week: the monitor reads every second of it).
import { durationText, element, eventText, utcText } from './format.js';

const RefreshMs = 10000;
const StabilitySpanS = 604800;
const Colors = { locked: '#00aa00', lost: '#dc0000', antenna: '#ff9600', absent: '#c8c8c8' };
const Plots = [
  { key: 'satellites', title: 'Satellites used', unit: '', fromZero: true, digits: 0 },
  { key: 'cno_dbhz', title: 'C/N0', unit: 'dB-Hz', fromZero: false, digits: 1 },
  { key: 'drift_ns_per_s', title: 'Clock drift', unit: 'ns/s', fromZero: false, digits: 1 },
];
const SpanNames = { 3600: '1 hour', 86400: '24 hours', 604800: '7 days', 2592000: '30 days' };

let current = null;  // { serial, span, timer }
let plots = null;    // { key: { canvas, top, bottom } }

const byId = (id) => document.getElementById(id);

function makePlots() {
  const box = byId('plots');
  plots = {};
  for (const plot of Plots) {
    const figure = element('div', 'chart');
    const title = element('h3', '', plot.unit ? `${plot.title} (${plot.unit})` : plot.title);
    title.id = `plot-${plot.key}-title`;
    const frame = element('div', 'plot');
    const scale = element('div', 'scale');
    const top = element('span');
    const bottom = element('span');
    scale.append(top, bottom);
    const canvas = element('canvas');
    canvas.height = 120;
    canvas.setAttribute('role', 'img');
    frame.append(scale, canvas);
    figure.append(title, frame);
    box.append(figure);
    plots[plot.key] = { canvas, top, bottom };
  }
  for (const button of document.querySelectorAll('.spans button'))
    button.addEventListener('click', () => {
      location.hash = `history=${encodeURIComponent(current.serial)}&span=${button.dataset.span}`;
    });
}

function bandColor(c) {
  if (c.antenna_fault_s > 0) return Colors.antenna;
  if (c.signal_lost_s > 0) return Colors.lost;
  if (c.absent_s > 0) return Colors.absent;
  return Colors.locked;
}

// A canvas sized to its box in device pixels; its context draws in CSS pixels.
function context(canvas) {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  const g = canvas.getContext('2d');
  g.scale(ratio, ratio);
  return g;
}

function drawBand(columns) {
  const canvas = byId('band');
  const g = context(canvas);
  const w = canvas.clientWidth / Math.max(1, columns.length);
  columns.forEach((c, i) => {
    g.fillStyle = bandColor(c);
    g.fillRect(i * w, 0, Math.ceil(w), canvas.clientHeight);
  });
}

// Bounds around [min, max] on a step of 1, 2 or 5 times a power of ten, at least one step apart.
function scaleFor(values, fromZero) {
  let min = Math.min(...values.map((v) => v[0]));
  let max = Math.max(...values.map((v) => v[2]));
  if (fromZero) min = Math.min(0, min);
  const range = Math.max(max - min, Math.abs(max) * 1e-9, 1e-9);
  const raw = range / 4;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  min = Math.floor(min / step) * step;
  max = Math.ceil(max / step) * step;
  if (max - min < step) max = min + step;
  return { min, max };
}

function drawPlot(plot, columns, spanText) {
  const { canvas, top, bottom } = plots[plot.key];
  const g = context(canvas);
  const width = canvas.clientWidth, height = canvas.clientHeight;
  g.fillStyle = '#ffffff';
  g.fillRect(0, 0, width, height);
  const values = columns.map((c) => c[plot.key]);
  const present = values.filter((v) => v);
  if (present.length === 0) {
    top.textContent = '';
    bottom.textContent = '';
    canvas.setAttribute('aria-label', `${plot.title}: no value in the last ${spanText}`);
    return;
  }
  const scale = scaleFor(present, plot.fromZero);
  const y = (v) => height - ((v - scale.min) / (scale.max - scale.min)) * (height - 2) - 1;
  const w = width / columns.length;
  g.fillStyle = '#9ec5e8';
  values.forEach((v, i) => {
    if (v) g.fillRect(i * w, y(v[2]), Math.max(1, w), Math.max(1, y(v[0]) - y(v[2])));
  });
  g.strokeStyle = '#1f4e79';
  g.lineWidth = 1.5;
  g.beginPath();
  let drawing = false;
  values.forEach((v, i) => {
    if (!v) {
      drawing = false;
      return;
    }
    const x = i * w + w / 2;
    if (drawing) g.lineTo(x, y(v[1]));
    else g.moveTo(x, y(v[1]));
    drawing = true;
  });
  g.stroke();
  top.textContent = scale.max.toFixed(plot.digits);
  bottom.textContent = scale.min.toFixed(plot.digits);
  const low = Math.min(...present.map((v) => v[0])), high = Math.max(...present.map((v) => v[2]));
  canvas.setAttribute('aria-label',
    `${plot.title} in the last ${spanText}: from ${low.toFixed(plot.digits)} to ${high.toFixed(plot.digits)} ${plot.unit}`.trim());
}

// Powers of ten from below `low` to above `high`, at least one apart.
function decades(low, high) {
  const from = Math.floor(Math.log10(low));
  return [from, Math.max(from + 1, Math.ceil(Math.log10(high)))];
}

function drawStability(result, spanText) {
  const canvas = byId('stability');
  const g = context(canvas);
  const width = canvas.clientWidth, height = canvas.clientHeight;
  g.fillStyle = '#ffffff';
  g.fillRect(0, 0, width, height);
  const rows = (result.rows || []).filter((r) => r.value > 0);
  const name = (result.statistic || '').toUpperCase();
  if (rows.length === 0) {
    byId('stability-note').textContent = `Too few seconds recorded in the last ${spanText} for a stability figure.`;
    return;
  }
  const [x0, x1] = decades(rows[0].tau, rows[rows.length - 1].tau);
  const [y0, y1] = decades(Math.min(...rows.map((r) => r.lower || r.value)), Math.max(...rows.map((r) => r.upper || r.value)));
  const left = 48, bottom = 20, top = 8, right = 10;
  const x = (tau) => left + ((Math.log10(tau) - x0) / (x1 - x0)) * (width - left - right);
  const y = (v) => top + ((y1 - Math.log10(v)) / (y1 - y0)) * (height - top - bottom);
  g.strokeStyle = '#d5d9df';
  g.fillStyle = '#4a4a4a';
  g.font = '11px system-ui, sans-serif';
  g.lineWidth = 1;
  for (let k = x0; k <= x1; ++k) {
    g.beginPath();
    g.moveTo(x(10 ** k), top);
    g.lineTo(x(10 ** k), height - bottom);
    g.stroke();
    g.textAlign = k === x1 ? 'right' : k === x0 ? 'left' : 'center';
    g.fillText(`${10 ** k >= 1 ? 10 ** k : (10 ** k).toPrecision(1)} s`, x(10 ** k), height - 6);
  }
  for (let k = y0; k <= y1; ++k) {
    g.beginPath();
    g.moveTo(left, y(10 ** k));
    g.lineTo(width - right, y(10 ** k));
    g.stroke();
    g.textAlign = 'right';
    g.fillText(`1e${k}`, left - 4, y(10 ** k) + 4);
  }
  g.strokeStyle = '#9ec5e8';
  for (const r of rows)
    if (r.lower && r.upper) {
      g.beginPath();
      g.moveTo(x(r.tau), y(r.upper));
      g.lineTo(x(r.tau), y(r.lower));
      g.stroke();
    }
  g.strokeStyle = '#1f4e79';
  g.fillStyle = '#1f4e79';
  g.lineWidth = 1.5;
  g.beginPath();
  rows.forEach((r, i) => (i ? g.lineTo(x(r.tau), y(r.value)) : g.moveTo(x(r.tau), y(r.value))));
  g.stroke();
  for (const r of rows) g.fillRect(x(r.tau) - 2, y(r.value) - 2, 4, 4);
  const first = rows[0], last = rows[rows.length - 1];
  byId('stability-note').textContent =
    `${name} over the last ${spanText}, from ${first.value.toExponential(1)} at ${first.tau} s to ` +
    `${last.value.toExponential(1)} at ${last.tau} s (${result.points} seconds; ${result.source}).`;
}

async function loadStability(state) {
  const until = Math.floor(Date.now() / 1000);
  const span = Math.min(state.span, StabilitySpanS);
  const spanText = SpanNames[span] || durationText(span);
  byId('stability-note').textContent = '';
  try {
    const answer = await fetch(`/api/stability?serial=${encodeURIComponent(state.serial)}&since=${until - span}&until=${until}`);
    if (!answer.ok) throw new Error(`${answer.status}`);
    const result = await answer.json();
    if (current === state) drawStability(result, spanText);
  } catch (error) {
    if (current === state) byId('stability-note').textContent = 'No stability figure can be made now.';
  }
}

function summaryText(columns, events, spanText) {
  let locked = 0, recorded = 0;
  for (const c of columns) {
    locked += c.locked_s;
    recorded += c.locked_s + c.signal_lost_s + c.antenna_fault_s;
  }
  if (recorded === 0) return `Nothing recorded in the last ${spanText}.`;
  const losses = events.filter((e) => e.kind === 'signal-lost').reduce((n, e) => n + e.count, 0);
  const percent = (100 * locked / recorded).toFixed(2);
  return `Locked ${percent} % of the ${durationText(recorded)} recorded in the last ${spanText}; ` +
    `${losses} ${losses === 1 ? 'signal loss' : 'signal losses'}.`;
}

function showEvents(events) {
  const rows = events.slice().reverse().map((e) => {
    const row = element('tr');
    row.append(element('td', '', utcText(e.unix_s)), element('td', '', eventText(e)),
      element('td', '', e.duration_s > 0 ? durationText(e.duration_s) : ''), element('td', 'detail', e.detail));
    return row;
  });
  byId('events').tBodies[0].replaceChildren(...rows);
  byId('events').hidden = rows.length === 0;
  byId('events-empty').hidden = rows.length > 0;
}

// A file name of the serial's letters and digits only: it is the unit's text.
function fileName(serial, span) {
  const safe = serial.replace(/[^A-Za-z0-9-]/g, '') || 'unit';
  return `${safe}-${SpanNames[span] ? SpanNames[span].replace(' ', '') : `${span}s`}.csv`;
}

async function load() {
  const state = current;
  if (!state) return;
  clearTimeout(state.timer);
  const until = Math.floor(Date.now() / 1000);
  const since = until - state.span;
  const width = Math.max(1, Math.min(state.span, Math.floor(plots[Plots[0].key].canvas.clientWidth)));
  const query = `serial=${encodeURIComponent(state.serial)}&since=${since}&until=${until}`;
  byId('csv').href = `/api/history?${query}&format=csv`;
  byId('csv').download = fileName(state.serial, state.span);
  byId('span-start').textContent = utcText(since);
  byId('span-end').textContent = `${utcText(until)} UTC`;
  const spanText = SpanNames[state.span] || durationText(state.span);
  try {
    const [columns, events] = await Promise.all([
      fetch(`/api/columns?${query}&width=${width}`).then((r) => (r.ok ? r.json() : Promise.reject(r.status))),
      fetch(`/api/events?${query}`).then((r) => (r.ok ? r.json() : Promise.reject(r.status))),
    ]);
    if (current !== state) return;
    drawBand(columns.columns);
    for (const plot of Plots) drawPlot(plot, columns.columns, spanText);
    showEvents(events);
    byId('summary').textContent = summaryText(columns.columns, events, spanText);
  } catch (error) {
    if (current !== state) return;
    byId('summary').textContent = 'The history cannot be read now; trying again.';
  }
  state.timer = setTimeout(load, RefreshMs);
}

export function hideHistory() {
  if (current) clearTimeout(current.timer);
  current = null;
  byId('history-view').hidden = true;
}

export function showHistory(serial, span) {
  if (!plots) makePlots();
  if (current) clearTimeout(current.timer);
  current = { serial, span, timer: 0 };
  byId('history-view').hidden = false;
  // Once a view: unlike the columns it is read from every second of the span.
  loadStability(current);
  byId('history-title').textContent = `History of ${serial}`;
  for (const button of document.querySelectorAll('.spans button'))
    button.setAttribute('aria-pressed', String(Number(button.dataset.span) === span));
  load();
}
