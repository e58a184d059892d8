// The Night view: the night planner (quelmaris-night.js, the planner built
// to WebAssembly, loaded when the view is first opened) run from a form.
//
// A submit runs the planner twice with the same arguments: --format json,
// which the page lays out as text (header, events, windows, table), and
// --format svg, the planner's own chart, parsed as SVG and imported as
// nodes. Everything that comes from the form, the link or the storage is
// only ever text: each value one argument to the planner, which refuses
// what it cannot take in its own words, or textContent.
//
// The site and the objects are kept in localStorage when the form is
// planned. The link to a night (?site=...&zone=...&date=...&object=...)
// carries the zone and the date the planner resolved, so that it gives the
// same night to anyone; opening it fills the form and shows its night, and
// leaves what the browser keeps as it was.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const terminalBox = $('terminal');
  const view = $('night-view');
  const showTerminal = $('show-terminal');
  const showNightView = $('show-night-view');
  const nightSwitch = $('night');
  const restartButton = $('restart');
  const form = $('nv-form');
  const formBox = $('nv-form-box');
  const message = $('nv-message');
  const link = $('nv-link');
  const result = $('nv-result');
  const fields = {
    latitude: $('nv-latitude'),
    longitude: $('nv-longitude'),
    height: $('nv-height'),
    zone: $('nv-zone'),
    date: $('nv-date'),
    objects: $('nv-objects'),
    k: $('nv-k'),
    minAltitude: $('nv-min-altitude'),
    maxAirmass: $('nv-max-airmass'),
    dark: $('nv-dark'),
    moonDistance: $('nv-moon-distance'),
    moonDown: $('nv-moon-down'),
    step: $('nv-step'),
  };
  const storageKey = 'quelmaris-night-form';

  // What the tests and the figures read.
  const state = {
    runs: 0,          // submits that have finished (drawn or refused)
    lastArgs: null,   // the arguments of the last run, without --format
    lastJson: null,   // the planner's JSON, as it wrote it
    lastSvg: null,    // the planner's SVG, as it wrote it
    lastError: null,  // the planner's one line, or the page's own message
    submittedAt: undefined,
    drawnAt: undefined,
  };
  window.quelmarisNightView = state;

  // -------------------------------------------------------------------------
  // The two views

  function show(night) {
    view.hidden = !night;
    terminalBox.hidden = night;
    restartButton.hidden = night;
    showTerminal.setAttribute('aria-pressed', String(!night));
    showNightView.setAttribute('aria-pressed', String(night));
    document.documentElement.classList.toggle('night-view', night);
    document.body.classList.toggle('night-view', night);
    if (night) loadPlanner().catch(() => {});
  }
  showTerminal.addEventListener('click', () => {
    show(false);
    if (window.quelmarisPage) window.quelmarisPage.terminal.focus();
  });
  showNightView.addEventListener('click', () => show(true));

  // -------------------------------------------------------------------------
  // The planner

  let planner = null;  // a promise of the module
  function loadPlanner() {
    if (planner) return planner;
    planner = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'quelmaris-night.js';
      script.onload = () => {
        quelmarisStart(createQuelmarisNight, {
          print: (text) => console.log(text),
          printErr: (text) => console.error(text),
        }).then(resolve, reject);
      };
      script.onerror = () => reject(new Error('quelmaris-night.js could not be loaded'));
      document.head.appendChild(script);
    });
    planner.catch(() => {
      planner = null;
    });
    return planner;
  }

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // The arguments as entry/night_web_main.cpp reads them: each its UTF-8
  // length in four bytes, least significant first, then its bytes, so that
  // no character of a value (a NUL among them) can end it.
  function encodeArguments(args) {
    const parts = args.map((arg) => encoder.encode(arg));
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + 4 + part.length, 0));
    const lengths = new DataView(bytes.buffer);
    let at = 0;
    for (const part of parts) {
      lengths.setUint32(at, part.length, true);
      bytes.set(part, at + 4);
      at += 4 + part.length;
    }
    return bytes;
  }

  // Runs the planner with these arguments; { status, output, error }.
  function runPlanner(module, args) {
    const bytes = encodeArguments(args);
    const pointer = module._quelmaris_night_input(bytes.length);
    module.HEAPU8.set(bytes, pointer);
    const status = module._quelmaris_night_run(bytes.length, Math.floor(Date.now() / 1000));
    const read = (at, size) => decoder.decode(module.HEAPU8.slice(at, at + size));
    return {
      status,
      output: read(module._quelmaris_night_output(), module._quelmaris_night_output_size()),
      error: read(module._quelmaris_night_error(), module._quelmaris_night_error_size()).trim(),
    };
  }

  function browserZone() {
    try {
      return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
    } catch (e) {
      return 'UTC';
    }
  }

  // A night's request: the values the planner is given, from the form or
  // from a link. { latitude, longitude, height, zone, date, objects: [line,
  // ...], k, minAltitude, maxAirmass, dark, moonDistance, moonDown, step }.

  const optionNames = [['k', '--k'], ['minAltitude', '--min-altitude'], ['maxAirmass', '--max-airmass'],
    ['dark', '--dark'], ['moonDistance', '--moon-distance'], ['step', '--step']];

  // Blanks around a value typed in the form.
  function trimmed(text) {
    return text.replace(/^ +| +$/g, '');
  }

  // The object lines of the textarea, as the planner reads an objects file:
  // each line without the blanks around it, blank lines and # comments
  // left out.
  function objectLines(text) {
    return text.split('\n').map((line) => line.replace(/^[ \t\r]+|[ \t\r]+$/g, ''))
      .filter((line) => line && !line.startsWith('#'));
  }

  // The form's values as a request; { request } or { error }. The site's
  // three fields are joined by commas into one argument, so a comma in one
  // of them would be read as the next.
  function requestOfForm() {
    const request = {};
    for (const [name, field] of Object.entries(fields)) {
      if (name === 'objects') request.objects = objectLines(field.value);
      else if (field.type === 'checkbox') request[name] = field.checked;
      else request[name] = trimmed(field.value);
    }
    if (!request.latitude || !request.longitude) return { error: 'The site needs a latitude and a longitude.' };
    for (const name of ['latitude', 'longitude', 'height']) {
      if (request[name].includes(',')) {
        return { error: `The ${name} "${request[name]}" holds a comma: a decimal point (40.5) or D:M:S (40:30:00).` };
      }
    }
    return { request };
  }

  // The planner's arguments (without --format); another step if given.
  function argumentsOf(request, step = request.step) {
    let site = `${request.latitude},${request.longitude}`;
    if (request.height) site += `,${request.height}`;
    const args = ['--site', site, '--zone', request.zone || browserZone()];
    if (request.date) args.push('--date', request.date);
    for (const object of request.objects) args.push('--object', object);
    for (const [name, option] of optionNames) {
      const value = name === 'step' ? step : request[name];
      if (value) args.push(option, value);
    }
    if (request.moonDown) args.push('--moon-down');
    return args;
  }

  function fill(values) {
    for (const [name, field] of Object.entries(fields)) {
      if (!(name in values)) continue;
      if (field.type === 'checkbox') field.checked = values[name] === true;
      else field.value = values[name];
    }
  }

  // The form showing a request (the select's first choice is the planner's
  // default, astronomical).
  function fillWith(request) {
    const values = { ...request, objects: request.objects.join('\n') };
    values.dark = ['civil', 'nautical'].includes(request.dark) ? request.dark : '';
    fill(values);
  }


  // -------------------------------------------------------------------------
  // Submit: the JSON and the chart

  function say(text) {
    message.textContent = text;
    state.lastError = text || null;
  }

  // A refusal: its line beside the form, and no night left standing that
  // the form no longer describes.
  function refuse(text) {
    say(text);
    result.hidden = true;
    link.hidden = true;
    state.runs += 1;
  }

  // Plans a request: from the form (kept in the browser when planned) or
  // from a link (nothing kept).
  async function plan(request, { fromForm }) {
    state.submittedAt = performance.now();
    state.drawnAt = undefined;
    let module;
    try {
      module = await loadPlanner();
    } catch (error) {
      console.error(error);
      refuse(`The planner could not be loaded in this browser: ${error.message}.`);
      return;
    }
    const args = argumentsOf(request);
    const json = runPlanner(module, [...args, '--format', 'json']);
    if (json.status !== 0) {
      refuse(json.error || `The planner stopped with status ${json.status}.`);
      return;
    }
    let night;
    try {
      night = JSON.parse(json.output);
    } catch (error) {
      refuse('The planner\'s answer could not be read.');
      return;
    }
    say('');
    state.lastArgs = args;
    state.lastJson = json.output;
    state.night = night;
    if (fromForm) keep();
    renderNight(night, request);
    drawChart(module);
    setLink(request, night);
    result.hidden = false;
    if (window.matchMedia('(max-width: 700px)').matches) formBox.open = false;
    state.runs += 1;
    state.drawnAt = performance.now();
  }

  function drawChart(module) {
    const chart = $('nv-chart');
    const args = [...state.lastArgs, '--format', 'svg'];
    if (document.body.classList.contains('night')) args.push('--night');
    const svg = runPlanner(module, args);
    if (svg.status !== 0) {
      chart.replaceChildren();
      say(svg.error);
      return;
    }
    state.lastSvg = svg.output;
    const parsed = new DOMParser().parseFromString(svg.output, 'image/svg+xml');
    const root = parsed.documentElement;
    if (root.namespaceURI !== 'http://www.w3.org/2000/svg' || parsed.getElementsByTagName('parsererror').length) {
      chart.replaceChildren();
      say('The chart could not be read.');
      return;
    }
    const node = document.importNode(root, true);
    node.setAttribute('role', 'img');
    chart.replaceChildren(node);
  }

  // The chart follows the Night switch.
  nightSwitch.addEventListener('change', () => {
    if (state.lastArgs && planner) planner.then(drawChart).catch(() => {});
  });

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const fromForm = requestOfForm();
    if (fromForm.error) refuse(fromForm.error);
    else plan(fromForm.request, { fromForm: true });
  });

  // -------------------------------------------------------------------------
  // The night laid out as text

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  // "2020-07-14T20:49:18-04:00" as "20:49:18"; nothing for null.
  function clock(stamp) {
    return stamp ? stamp.slice(11, 19) : '';
  }

  const shortWeekdays = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

  // An event's clock as the planner's text shows it: with its weekday when
  // the clock does not read it between noon and midnight of the evening's
  // date ("Wed 02:04:14").
  function eventClock(stamp, evening) {
    if (!stamp) return '';
    const date = stamp.slice(0, 10);
    if (date === evening && stamp.slice(11, 13) >= '12') return clock(stamp);
    const [year, month, day] = date.split('-').map(Number);
    return `${shortWeekdays[new Date(Date.UTC(year, month - 1, day)).getUTCDay()]} ${clock(stamp)}`;
  }

  // [name, stamp] pairs in the order they happen (as given when one does
  // not happen); the stamps of one night compare as instants.
  function inOrder(events) {
    if (!events.every(([, stamp]) => stamp)) return events;
    return [...events].sort(([, a], [, b]) => Date.parse(a) - Date.parse(b));
  }

  function fixed(value, digits) {
    return typeof value === 'number' ? value.toFixed(digits) : '';
  }

  const weekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

  function definitionList(pairs) {
    const list = element('dl');
    for (const [term, description] of pairs) {
      if (!description) continue;
      list.append(element('dt', term), element('dd', description));
    }
    return list;
  }

  function renderNight(night, values) {
    const header = $('nv-header');
    const [year, month, day] = night.date.split('-').map(Number);
    const weekday = weekdays[new Date(Date.UTC(year, month - 1, day)).getUTCDay()];
    const site = night.site;
    const sun = night.sun;
    const moon = night.moon;
    const at = (stamp) => eventClock(stamp, night.date);
    const listed = (events) => inOrder(events).filter(([, t]) => t).map(([name, t]) => `${name} ${at(t)}`).join(', ');
    const dusk = listed([['civil', sun.civil_dusk], ['nautical', sun.nautical_dusk], ['astronomical', sun.astronomical_dusk]]);
    const dawn = listed([['astronomical', sun.astronomical_dawn], ['nautical', sun.nautical_dawn], ['civil', sun.civil_dawn]]);
    const sunLine = listed([['sets', sun.set], ['rises', sun.rise]]) || sun.state;
    const moonLine = listed([['rises', moon.rise], ['sets', moon.set]]);
    const darkness = night.night.darkness_hours;
    header.replaceChildren(
      element('h2', `The night of ${weekday} ${night.date}`),
      definitionList([
        ['Site', `${fixed(Math.abs(site.latitude), 4)} ${site.latitude < 0 ? 'S' : 'N'}, ` +
          `${fixed(Math.abs(site.longitude), 4)} ${site.longitude < 0 ? 'W' : 'E'}, ${site.height} m`],
        ['Zone', night.zone],
        ['Sun', sunLine],
        ['Dusk', dusk],
        ['Dawn', dawn],
        ['Darkness', typeof darkness === 'number'
          ? `${Math.floor(Math.round(darkness * 60) / 60)} h ${Math.round(darkness * 60) % 60} min` : ''],
        ['Moon', `${moonLine ? moonLine + ', ' : ''}${Math.round(moon.illumination * 100)}% illuminated`],
      ]));

    const windows = $('nv-windows');
    windows.replaceChildren();
    for (const object of night.objects) {
      const box = element('section', undefined, 'object');
      box.append(element('h3', object.name));
      const events = inOrder([
        ['rises', object.rise, `azimuth ${fixed(object.rise_azimuth, 1)}`],
        ['transit', object.transit, `altitude ${fixed(object.transit_altitude, 1)}`],
        ['sets', object.set, `azimuth ${fixed(object.set_azimuth, 1)}`],
      ].filter(([, t]) => t)).map(([name, t, where]) => `${name} ${at(t)} (${where})`);
      box.append(element('p', [object.state, ...events].join(' · ')));
      if (object.windows.length === 0) {
        box.append(element('p', 'no window within the limits', 'none'));
      }
      const list = element('ul');
      for (const window of object.windows) {
        list.append(element('li', `${at(window.start)} to ${at(window.end)}, best ${at(window.best)}, ` +
          `air mass ${fixed(window.best_airmass, 3)}`));
      }
      if (object.windows.length) box.append(list);
      windows.append(box);
    }

    renderTable(night, values);
  }

  function renderTable(night, values) {
    const table = $('nv-table');
    const kCount = values.k.trim() ? values.k.split(',').length : 0;
    const kNames = values.k.trim() ? values.k.split(',').map((k) => `A${k.trim()}`) : [];
    const perObject = ['HA', 'Alt', 'Az', 'X', ...kNames, 'MoonD'];
    const head = element('thead');
    const names = element('tr');
    names.append(element('th', '', 'blank'));
    names.lastChild.colSpan = 5;
    for (const object of night.objects) {
      const th = element('th', object.name, 'name');
      th.colSpan = perObject.length;
      names.append(th);
    }
    const columns = element('tr');
    for (const title of ['Local', 'UT', 'LST', 'Sun', 'Moon']) columns.append(element('th', title));
    for (let i = 0; i < night.objects.length; i += 1) {
      for (const title of perObject) columns.append(element('th', title));
    }
    head.append(names, columns);
    const body = element('tbody');
    const hours = (value) => {
      const sign = value < 0 ? '-' : '';
      const minutes = Math.round(Math.abs(value) * 60);
      return `${sign}${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}`;
    };
    for (const row of night.rows) {
      const tr = element('tr');
      tr.append(element('td', clock(row.local).slice(0, 5)), element('td', row.utc.slice(11, 16)),
        element('td', hours(row.lst)), element('td', fixed(row.sun_altitude, 1)),
        element('td', fixed(row.moon_altitude, 1)));
      for (const object of row.objects) {
        tr.append(element('td', hours(object.hour_angle)), element('td', fixed(object.altitude, 1)),
          element('td', fixed(object.azimuth, 1)),
          element('td', object.altitude > 0 ? fixed(object.airmass, 2) : ''));
        for (let i = 0; i < kCount; i += 1) {
          tr.append(element('td', object.altitude > 0 && object.transmissivity ? fixed(object.transmissivity[i], 3) : ''));
        }
        tr.append(element('td', fixed(object.moon_distance, 1)));
      }
      body.append(tr);
    }
    table.replaceChildren(head, body);
  }

  // -------------------------------------------------------------------------
  // Storage and links

  const siteAndObjects = ['latitude', 'longitude', 'height', 'objects'];

  // The form's site and objects, as typed.
  function keep() {
    const kept = {};
    for (const name of siteAndObjects) kept[name] = fields[name].value;
    try {
      localStorage.setItem(storageKey, JSON.stringify(kept));
    } catch (e) {
      // Storage refused: the form still works for this visit.
    }
  }

  // The stored site and objects; a message for anything unreadable.
  function restore() {
    let text = null;
    try {
      text = localStorage.getItem(storageKey);
    } catch (e) {
      return null;
    }
    if (text === null) return null;
    try {
      const kept = JSON.parse(text);
      if (!kept || typeof kept !== 'object' || Array.isArray(kept)) throw new Error('not a record');
      const values = {};
      for (const name of siteAndObjects) {
        if (name in kept) {
          if (typeof kept[name] !== 'string') throw new Error(`${name} is not text`);
          values[name] = kept[name];
        }
      }
      return values;
    } catch (e) {
      say('The site and objects kept in this browser could not be read; the form starts empty.');
      return null;
    }
  }

  // Link parameters and the request's values they give.
  const linkNames = [['k', 'k'], ['min-altitude', 'minAltitude'], ['max-airmass', 'maxAirmass'], ['dark', 'dark'],
    ['moon-distance', 'moonDistance'], ['step', 'step']];

  function setLink(request, night) {
    const query = new URLSearchParams();
    let site = `${request.latitude},${request.longitude}`;
    if (request.height) site += `,${request.height}`;
    query.set('site', site);
    query.set('zone', night.zone);
    query.set('date', night.date);
    for (const object of request.objects) query.append('object', object);
    for (const [parameter, name] of linkNames) {
      if (request[name]) query.set(parameter, request[name]);
    }
    if (request.moonDown) query.set('moon-down', '1');
    const url = new URL(location.href);
    url.search = query.toString();
    url.hash = '';
    link.href = url.href;
    link.hidden = false;
  }

  // A link's night as a request; { request } or { error }. Each value is
  // taken as it stands, each object one --object, for the planner to take
  // or refuse.
  function requestOfLink(query) {
    const known = new Set(['site', 'zone', 'date', 'object', 'moon-down', 'grid', ...linkNames.map(([p]) => p)]);
    for (const name of query.keys()) {
      if (!known.has(name)) return { error: `the link's "${name}" is not a setting of the night` };
    }
    for (const name of ['site', 'zone', 'date', 'moon-down', ...linkNames.map(([p]) => p)]) {
      if (query.getAll(name).length > 1) return { error: `the link gives "${name}" more than once` };
    }
    const site = query.get('site').split(',');
    if (site.length < 2 || site.length > 3) return { error: 'the link\'s site is not LATITUDE,LONGITUDE[,HEIGHT]' };
    if (query.has('moon-down') && query.get('moon-down') !== '1') {
      return { error: 'the link\'s moon-down is not 1' };
    }
    const request = {
      latitude: site[0], longitude: site[1], height: site[2] || '',
      zone: query.get('zone') || '', date: query.get('date') || '',
      objects: query.getAll('object'),
      moonDown: query.has('moon-down'),
    };
    for (const [parameter, name] of linkNames) request[name] = query.get(parameter) || '';
    return { request };
  }

  // -------------------------------------------------------------------------
  // Start: the form from the link, else from the storage

  if (typeof navigator.geolocation === 'object' && navigator.geolocation) {
    const locate = $('nv-locate');
    locate.hidden = false;
    locate.addEventListener('click', () => {
      say('');
      navigator.geolocation.getCurrentPosition((position) => {
        fields.latitude.value = position.coords.latitude.toFixed(4);
        fields.longitude.value = position.coords.longitude.toFixed(4);
        if (typeof position.coords.altitude === 'number') fields.height.value = String(Math.round(position.coords.altitude));
      }, () => say('The browser gave no location.'));
    });
  }

  fields.zone.placeholder = browserZone();
  const kept = restore();
  if (kept) fill(kept);
  let query;
  try {
    query = new URLSearchParams(location.search);
  } catch (e) {
    query = new URLSearchParams();
  }
  if (query.has('site')) {
    show(true);
    let fromLink;
    try {
      fromLink = requestOfLink(query);
    } catch (e) {
      fromLink = { error: 'the link could not be read' };
    }
    if (fromLink.error) {
      say(`This link was not used: ${fromLink.error}.`);
    } else {
      fillWith(fromLink.request);
      plan(fromLink.request, { fromForm: false });
    }
  }
})();
