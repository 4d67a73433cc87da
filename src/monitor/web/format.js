// Texts of values as the page shows them. Text from a unit or the store only ever goes into the page
// through text nodes (element() below), never as markup.

export function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// "2027-01-04 01:23:45", UTC.
export function utcText(seconds) {
  return new Date(seconds * 1000).toISOString().slice(0, 19).replace('T', ' ');
}

// "41 s", "3 min 20 s", "3 h 12 min", "2 days 4 h": the two largest units, rounded down.
export function durationText(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  const units = [[86400, (n) => (n === 1 ? '1 day' : `${n} days`)], [3600, (n) => `${n} h`],
    [60, (n) => `${n} min`], [1, (n) => `${n} s`]];
  let i = 0;
  while (i + 1 < units.length && s < units[i][0]) ++i;
  const [size, text] = units[i];
  const first = text(Math.floor(s / size));
  if (i + 1 === units.length) return first;
  const [nextSize, nextText] = units[i + 1];
  const rest = Math.floor((s % size) / nextSize);
  return rest ? `${first} ${nextText(rest)}` : first;
}

// 10000000 -> "10 MHz", 25000000.5 -> "25.0000005 MHz".
export function frequencyText(hz) {
  if (hz >= 1e6) return `${+(hz / 1e6).toFixed(7)} MHz`;
  if (hz >= 1e3) return `${+(hz / 1e3).toFixed(4)} kHz`;
  return `${+hz.toFixed(1)} Hz`;
}

export function numberText(value, digits) {
  return value === undefined || value === null ? '–' : value.toFixed(digits);
}

// "signal-lost" -> "signal lost"; a folded event says how many it holds.
export function eventText(event) {
  let text = event.kind.replace(/-/g, ' ');
  if (event.count > 1) text += ` (${event.count} times)`;
  return text;
}
