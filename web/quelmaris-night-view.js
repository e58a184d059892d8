// The Night view: the night planner (quelmaris-night.js, the planner built
// to WebAssembly, loaded when the view is first opened) run from a form.
//
// A night is the planner run with the same arguments in three formats:
// --format text, whose lines the page lays out (the header, the Sun and the
// Moon, each object's block, and the table's cells in an HTML table), so
// that every figure reads as the native planner prints it; --format json,
// from which the page takes only the zone and the date it resolved (for the
// link) and the objects' names; and --format svg, the planner's own chart,
// parsed as SVG and imported as nodes. Everything that comes from the form,
// the link or the storage is only ever text: each value one argument to the
// planner, which refuses what it cannot take in its own words, or
// textContent.
//
// With a catalogue chosen, the night is the planner's listing of what is up
// tonight (--catalog, with --brighter-than and --top where given) in place
// of the objects: its lines as the planner aligns them, and its chart.
//
// With "A season of nights" checked, the planner plans every night from
// --from to --to (--min-window and --best where given; no --date, --step or
// --catalog): its text, whose header and summary the page lays out as a
// night's, and whose tables of nights it shows line for line; and its chart.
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
    season: $('nv-season'),
    from: $('nv-from'),
    to: $('nv-to'),
    minWindow: $('nv-min-window'),
    best: $('nv-best'),
    objects: $('nv-objects'),
    elements: $('nv-elements'),
    k: $('nv-k'),
    minAltitude: $('nv-min-altitude'),
    maxAirmass: $('nv-max-airmass'),
    dark: $('nv-dark'),
    moonDistance: $('nv-moon-distance'),
    moonDown: $('nv-moon-down'),
    step: $('nv-step'),
    catalog: $('nv-catalog'),
    brighterThan: $('nv-brighter-than'),
    top: $('nv-top'),
  };
  const storageKey = 'quelmaris-night-form';

  // The most cells the table may have: beyond it a night is refused before
  // the planner writes its table (doc/web.md says so). A table this large
  // takes the browser a few seconds to lay out.
  const mostCells = 50000;

  // What the tests and the figures read.
  const state = {
    runs: 0,          // submits that have finished (drawn or refused)
    lastArgs: null,   // the arguments of the last run, without --format
    lastElements: '', // the element lines it was given
    lastJson: null,   // the planner's JSON, as it wrote it
    lastText: null,   // the planner's text, as it wrote it
    lastSvg: null,    // the planner's SVG, as it wrote it
    lastError: null,  // the planner's one line, or the page's own message
    submittedAt: undefined,
    drawnAt: undefined,
    mostCells,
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
  function runPlanner(module, args, elements = '') {
    const lines = new TextEncoder().encode(elements);
    module.HEAPU8.set(lines, module._quelmaris_night_elements(lines.length));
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

  // -------------------------------------------------------------------------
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
      // Element lines keep their columns: a comet's starts with blanks.
      else if (name === 'elements') request.elements = field.value;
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
    const season = request.season;
    // A season's dates both given, empty or not, for the planner to refuse.
    if (season) args.push('--from', request.from, '--to', request.to);
    else if (request.date) args.push('--date', request.date);
    if (/\S/.test(request.elements || '')) args.push('--elements', 'pasted elements');
    if (request.catalog && !season) {
      // A listing takes whole catalogues: the objects typed are kept in the
      // form, not planned.
      args.push('--catalog', request.catalog);
      if (request.brighterThan) args.push('--brighter-than', request.brighterThan);
      if (request.top) args.push('--top', request.top);
    } else {
      for (const object of request.objects) args.push('--object', object);
    }
    for (const [name, option] of optionNames) {
      const value = name === 'step' ? (season ? '' : step) : request[name];
      if (value) args.push(option, value);
    }
    if (request.moonDown) args.push('--moon-down');
    if (season && request.minWindow) args.push('--min-window', request.minWindow);
    if (season && request.best) args.push('--best', request.best);
    return args;
  }

  function fill(values) {
    for (const [name, field] of Object.entries(fields)) {
      if (!(name in values)) continue;
      if (field.type === 'checkbox') field.checked = values[name] === true;
      else field.value = values[name];
    }
  }

  // The form showing a request. A choice a select does not have (a dark,
  // a catalogue, a best night) is still the planner's to refuse: the
  // request keeps it, the select shows its first choice, the planner's
  // default.
  function fillWith(request) {
    const values = { ...request, objects: request.objects.join('\n'), elements: request.elements || '' };
    for (const name of ['dark', 'catalog', 'best']) {
      if (![...fields[name].options].some((o) => o.value === request[name])) values[name] = '';
    }
    fill(values);
    formChanged();
  }

  // A season: its fields shown, and the one night's date, step and
  // catalogue unused. The objects box is used without a catalogue, the
  // listing's fields with one.
  function formChanged() {
    const season = fields.season.checked;
    const listing = !season && fields.catalog.value !== '';
    $('nv-season-box').hidden = !season;
    for (const name of ['date', 'step', 'catalog']) fields[name].disabled = season;
    fields.objects.disabled = listing;
    fields.brighterThan.disabled = !listing;
    fields.top.disabled = !listing;
    $('nv-plan').textContent = season ? 'Plan the season' : 'Plan the night';
  }
  fields.catalog.addEventListener('change', formChanged);
  fields.season.addEventListener('change', formChanged);
  formChanged();

  // -------------------------------------------------------------------------
  // Plan: the table's size first, then the JSON, the text and the chart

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

  const count = (n) => n.toLocaleString('en-US');

  // The refusal of a table of more than mostCells cells, or null. The rows
  // run from sunset to sunrise (all day and night where the Sun does not
  // both set and rise), which the planner tells without its table: run with
  // a step of a day.
  function sizeRefusal(module, request) {
    if (request.catalog) return null;  // a listing has no table
    const stepText = request.step || '15';
    // Anything but plain minutes is left to the planner to refuse.
    if (!/^(\d+\.?\d*|\.\d+)$/.test(stepText) || !(Number(stepText) > 0)) return null;
    const step = Number(stepText);
    const kCount = request.k ? request.k.split(',').length : 0;
    const columns = 5 + request.objects.length * (5 + kCount);
    let rows = 1;
    if (columns <= mostCells) {
      const probe = runPlanner(module, [...argumentsOf(request, '1440'), '--format', 'json'], request.elements);
      if (probe.status !== 0) return null;  // the same refusal follows
      let sun;
      try {
        ({ sun } = JSON.parse(probe.output));
      } catch (e) {
        return null;  // the night's own run says so
      }
      const span = sun.set && sun.rise ? (Date.parse(sun.rise) - Date.parse(sun.set)) / 1000 : 86400;
      rows = Math.floor(span / (step * 60)) + 1;
    }
    if (rows * columns <= mostCells) return null;
    return `This night's table would have about ${count(rows * columns)} cells (${count(rows)} rows of ` +
      `${count(columns)} columns); the Night view draws at most ${count(mostCells)}. ` +
      'Take a longer step or fewer objects, or run quelmaris-night, which has no such limit.';
  }

  // The same for a season's tables: a line a night, of its darkness and
  // Moon (six columns) and each object's hours; beyond four objects, six
  // columns an object in a table of its own. Dates other than YYYY-MM-DD
  // are the planner's to refuse.
  function seasonSizeRefusal(request) {
    const day = (text) => (/^\d{4}-\d\d-\d\d$/.test(text) ? Date.parse(text) / 864e5 : NaN);
    const rows = day(request.to) - day(request.from) + 1;
    const n = request.objects.length;
    const columns = 6 + n * (n > 4 ? 6 : 1);
    if (!(rows * columns > mostCells)) return null;
    return `This season's tables would have about ${count(rows * columns)} cells (${count(rows)} nights of ` +
      `${count(columns)} columns); the Night view draws at most ${count(mostCells)}. ` +
      'Take fewer nights or fewer objects, or run quelmaris-night, which has no such limit.';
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
    // A word while the planner and the browser work, shown before they
    // hold the page (a frame, or 50 ms where the page draws no frames).
    const season = request.season;
    message.textContent = `Planning the ${season ? 'season' : 'night'}\u2026`;
    await new Promise((resolve) => {
      requestAnimationFrame(() => setTimeout(resolve, 0));
      setTimeout(resolve, 50);
    });
    const tooLarge = season ? seasonSizeRefusal(request) : sizeRefusal(module, request);
    if (tooLarge) {
      refuse(tooLarge);
      return;
    }
    const args = argumentsOf(request);
    // A season's JSON is not needed (its zone and dates are the ones given),
    // and each run plans every night: only its text and chart are asked for.
    const runs = [];
    for (const format of season ? ['text'] : ['json', 'text']) {
      const run = runPlanner(module, [...args, '--format', format], request.elements);
      if (run.status !== 0) {
        refuse(run.error || `The planner stopped with status ${run.status}.`);
        return;
      }
      runs.push(run.output);
    }
    const text = runs.pop();
    const json = season ? null : runs[0];
    let night = null;
    let layout;
    try {
      if (season) {
        layout = readSeason(text);
      } else {
        night = JSON.parse(json);
        layout = readText(text, night);
      }
    } catch (error) {
      console.error(error);
      refuse('The planner\'s answer could not be read.');
      return;
    }
    say('');
    state.lastArgs = args;
    state.lastElements = request.elements || '';
    state.lastJson = json;
    state.lastText = text;
    state.night = night;
    if (fromForm) keep();
    renderNight(layout, night || { objects: [] });
    drawChart(module);
    setLink(request, night || { zone: args[3] });
    result.hidden = false;
    if (window.matchMedia('(max-width: 700px)').matches) formBox.open = false;
    state.runs += 1;
    state.drawnAt = performance.now();
  }

  function drawChart(module) {
    const chart = $('nv-chart');
    const args = [...state.lastArgs, '--format', 'svg'];
    if (document.body.classList.contains('night')) args.push('--night');
    const svg = runPlanner(module, args, state.lastElements);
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
  // The planner's text read into its parts: { title, almanac: [line, ...],
  // objects: [[line, ...], ...], caption: [line, ...], table }. The text is
  // blocks of lines between blank lines: the header; the Sun and the Moon
  // (not in the calculator's model); a block for each object; then, when
  // the night has rows, the table's caption and its tables, as many as the
  // 80 columns need, each the objects' names, the columns' names and a line
  // for each row.

  function blocksOf(text) {
    const blocks = [];
    let block = [];
    for (const line of text.split('\n')) {
      if (line !== '') {
        block.push(line);
      } else if (block.length) {
        blocks.push(block);
        block = [];
      }
    }
    if (block.length) blocks.push(block);
    return blocks;
  }

  function readText(text, night) {
    const blocks = blocksOf(text);
    const modern = night.model === 'modern';
    const [title, ...header] = blocks.shift();
    const almanac = [...header, ...(modern ? blocks.shift() : [])];
    if (night.listing) {
      // What was listed, then a line for each object.
      return { title, almanac, objects: [], caption: [], table: null, listing: blocks.flat() };
    }
    const objects = blocks.splice(0, night.objects.length);
    if (objects.length !== night.objects.length) throw new Error('fewer object blocks than objects');
    const caption = blocks.shift() || [];
    return { title, almanac, objects, caption, table: blocks.length ? joinTables(blocks, modern) : null };
  }

  // A season's text: the header (the title, the site and the zone); its
  // tables of nights, kept as lines; then the summary, two lines of what it
  // counts and a block for each object, its name and its lines.
  function readSeason(text) {
    const blocks = blocksOf(text);
    const [title, ...almanac] = blocks.shift();
    const summary = blocks.pop();
    if (!summary[0].startsWith('Summary:')) throw new Error('no summary');
    const intro = summary.splice(0, 2).join(' ');
    const objects = [];
    for (const line of summary) {
      if (line.startsWith(' ')) objects[objects.length - 1].push(line);
      else objects.push([line]);
    }
    return { title, almanac, objects, intro, caption: [], table: null, nights: blocks };
  }

  // The text's tables as one: { heads, groups: [{ label, span }], rows }.
  // Each text table repeats the clock's columns (Local, UT, and for the
  // modern model LST, Sun and Moon) and goes on with the objects' columns;
  // an object's columns begin with HA (ELEV in the calculator's model) and
  // may go on in the next table. Every cell is a word but the local time,
  // which carries the zone's abbreviation in a repeated hour; its width is
  // up to the UT column's name.
  function joinTables(tables, modern) {
    const clockColumns = modern ? 5 : 2;
    const firstOfObject = modern ? 'HA' : 'ELEV';
    let heads = null;
    const groups = [];
    const rows = [];
    for (const [namesLine, headsLine, ...rowLines] of tables) {
      const localWidth = headsLine.indexOf('  UT');
      if (localWidth < 5) throw new Error('no UT column');
      const words = [...headsLine.slice(localWidth).matchAll(/\S+/g)]
        .map((match) => ({ text: match[0], end: localWidth + match.index + match[0].length }));
      const own = words.slice(clockColumns - 1);
      if (heads === null) heads = ['Local', ...words.slice(0, clockColumns - 1).map((w) => w.text)];
      heads.push(...own.map((w) => w.text));
      // The objects' names stand 2 characters into their first column,
      // which begins where the column before it ends; the first one where
      // the names' line begins.
      const names = Array.from(namesLine);
      const firstName = names.findIndex((c) => c !== ' ');
      const starts = [];
      own.forEach((word, j) => {
        if (j === 0 || word.text === firstOfObject) starts.push({ j, at: j === 0 ? firstName : own[j - 1].end + 2 });
      });
      starts.forEach(({ j, at }, n) => {
        const end = n + 1 < starts.length ? starts[n + 1].at - 2 : names.length;
        const span = (n + 1 < starts.length ? starts[n + 1].j : own.length) - j;
        if (own[j].text === firstOfObject || groups.length === 0) {
          groups.push({ label: names.slice(at, end).join('').trimEnd(), span });
        } else {
          groups[groups.length - 1].span += span;
        }
      });
      rowLines.forEach((line, r) => {
        const cells = [line.slice(0, localWidth).trimEnd(), ...line.slice(localWidth).trim().split(/ +/)];
        if (cells.length !== clockColumns + own.length) throw new Error(`row ${r + 1}: ${cells.length} cells`);
        if (rows.length <= r) rows.push(cells.slice(0, clockColumns));
        rows[r].push(...cells.slice(clockColumns));
      });
      if (rowLines.length !== rows.length) throw new Error('tables of different lengths');
    }
    return { heads, groups, clockColumns, rows };
  }

  // -------------------------------------------------------------------------
  // The night laid out: the planner's lines as text

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  // The header and the almanac: a line's first six characters name it
  // ("Site  ", "Sun   "); a line with none goes on with the one before.
  function renderNight(layout, night) {
    const list = element('dl');
    let description = null;
    for (const line of layout.almanac) {
      const term = line.slice(0, 6).trim();
      if (term || !description) {
        description = element('dd');
        list.append(element('dt', term), description);
      }
      description.append(element('div', line.slice(6)));
    }
    $('nv-header').replaceChildren(element('h2', layout.title), list);

    const windows = $('nv-windows');
    windows.replaceChildren();
    if (layout.intro) windows.append(element('p', layout.intro));
    if (layout.listing) {
      const box = element('section', undefined, 'listing');
      for (const line of layout.listing) box.append(element('div', line, 'line'));
      windows.append(box);
    }
    for (const [name, ...lines] of layout.objects) {
      const box = element('section', undefined, 'object');
      box.append(element('h3', name));
      for (const line of lines) box.append(element('div', line.replace(/^ {2}/, ''), 'line'));
      windows.append(box);
    }

    $('nv-caption').textContent = layout.caption.join(' ');
    renderTable(layout.table, night);
    // A season's tables line for line, each table's lines down to the
    // columns' names kept in sight as its nights scroll by.
    $('nv-nights').replaceChildren(...(layout.nights || []).map((lines) => {
      const box = element('div');
      const head = element('div', undefined, 'head');
      const names = lines.findIndex((line) => line.startsWith('Night ')) + 1;
      lines.forEach((line, i) => (i < names ? head : box).append(element('div', line)));
      box.prepend(head);
      return box;
    }));
  }

  function renderTable(table, night) {
    const box = $('nv-table');
    if (!table) {
      box.replaceChildren();
      return;
    }
    const head = element('thead');
    const names = element('tr');
    const blank = element('th', '', 'blank');
    blank.colSpan = table.clockColumns;
    names.append(blank);
    table.groups.forEach((group, i) => {
      const th = element('th', group.label, 'name');
      th.colSpan = group.span;
      if (night.objects[i]) th.title = night.objects[i].name;
      names.append(th);
    });
    const columns = element('tr');
    for (const title of table.heads) columns.append(element('th', title));
    head.append(names, columns);
    const body = element('tbody');
    for (const cells of table.rows) {
      const tr = element('tr');
      for (const cell of cells) tr.append(element('td', cell));
      body.append(tr);
    }
    box.replaceChildren(head, body);
  }

  // -------------------------------------------------------------------------
  // Storage and links

  const siteAndObjects = ['latitude', 'longitude', 'height', 'objects', 'elements'];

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
    ['moon-distance', 'moonDistance'], ['step', 'step'], ['catalog', 'catalog'], ['brighter-than', 'brighterThan'],
    ['top', 'top'], ['from', 'from'], ['to', 'to'], ['min-window', 'minWindow'], ['best', 'best']];
  // What a season leaves out, and what a night does.
  const seasonOnly = ['from', 'to', 'minWindow', 'best'];
  const nightOnly = ['step', 'catalog', 'brighterThan', 'top'];

  function setLink(request, night) {
    const query = new URLSearchParams();
    let site = `${request.latitude},${request.longitude}`;
    if (request.height) site += `,${request.height}`;
    query.set('site', site);
    query.set('zone', night.zone);
    if (!request.season) query.set('date', night.date);
    for (const object of request.objects) query.append('object', object);
    const unused = request.season ? nightOnly : seasonOnly;
    for (const [parameter, name] of linkNames) {
      if (request[name] && !unused.includes(name)) query.set(parameter, request[name]);
    }
    if (request.moonDown) query.set('moon-down', '1');
    const url = new URL(location.href);
    url.search = query.toString();
    url.hash = '';
    link.href = url.href;
    link.textContent = `Link to this ${request.season ? 'season' : 'night'}`;
    link.hidden = false;
  }

  // A link's night as a request; { request } or { error }. Each value is
  // taken as it stands, each object one --object, for the planner to take
  // or refuse. A link with a from or a to is a season's.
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
      season: query.has('from') || query.has('to'),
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
