// The page around the program: a terminal emulator (xterm.js) filling the
// window, the program started in it on load, the night switch, and the
// restart button once the program has ended.
//
// The program reaches the page through Module.quelmarisHost (see
// devices/browser/browser_terminal.cpp): it writes bytes, reads the grid size, and
// waits for typed bytes. Typed bytes are queued from the moment the page
// loads, so keys typed before a question is shown become its answer.
//
// The grid follows the window. A page opened with ?grid=COLUMNSxROWS (for
// instance ?grid=80x24) keeps that grid instead, whatever the window.
(function () {
  'use strict';

  const dayTheme = {
    background: '#000000',
    foreground: '#c0c0c0',
    cursor: '#c0c0c0',
    cursorAccent: '#000000',
    black: '#000000',
    white: '#c0c0c0',
    selectionBackground: '#505050',
  };
  const nightTheme = {
    background: '#000000',
    foreground: '#a00000',
    cursor: '#a00000',
    cursorAccent: '#000000',
    black: '#000000',
    white: '#a00000',
    brightWhite: '#c00000',
    selectionBackground: '#400000',
  };

  const container = document.getElementById('terminal');
  const restartButton = document.getElementById('restart');
  const nightSwitch = document.getElementById('night');

  const fixedGrid = /^(\d+)x(\d+)$/.exec(new URLSearchParams(location.search).get('grid') || '');
  const terminal = new Terminal({
    cols: fixedGrid ? Number(fixedGrid[1]) : 80,
    rows: fixedGrid ? Number(fixedGrid[2]) : 24,
    fontFamily: 'monospace',
    fontSize: window.innerWidth < 600 ? 13 : 15,
    scrollback: 5000,
    theme: dayTheme,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(container);

  function fitToWindow() {
    if (!fixedGrid) fit.fit();
  }
  fitToWindow();
  window.addEventListener('resize', fitToWindow);
  if (typeof ResizeObserver === 'function') new ResizeObserver(fitToWindow).observe(container);

  // A tap or click anywhere on the terminal focuses it, which on a phone or
  // tablet brings up the on-screen keyboard.
  container.addEventListener('click', () => terminal.focus());
  container.addEventListener('touchend', () => terminal.focus());

  // Night: deep red on black for the page and the terminal alike.
  function setNight(on) {
    document.body.classList.toggle('night', on);
    terminal.options.theme = on ? nightTheme : dayTheme;
    try {
      localStorage.setItem('quelmaris-night', on ? '1' : '0');
    } catch (e) {
      // Storage may be refused (a file opened in a private window): the
      // switch still works for this visit.
    }
  }
  let night = false;
  try {
    night = localStorage.getItem('quelmaris-night') === '1';
  } catch (e) {
    night = false;
  }
  nightSwitch.checked = night;
  setNight(night);
  nightSwitch.addEventListener('change', () => {
    setNight(nightSwitch.checked);
    terminal.focus();
  });

  // ---------------------------------------------------------------------
  // The program's side: typed bytes in, bytes out.

  const encoder = new TextEncoder();
  let typed = [];          // Uint8Arrays not yet handed to the program
  let resized = false;     // a resize the program has not been told of
  let waiter = null;       // the program's pending wait, if any

  function deliver(buffer) {
    let count = 0;
    while (typed.length > 0 && count < buffer.length) {
      const chunk = typed[0];
      const taken = Math.min(chunk.length, buffer.length - count);
      buffer.set(chunk.subarray(0, taken), count);
      count += taken;
      if (taken === chunk.length) typed.shift();
      else typed[0] = chunk.subarray(taken);
    }
    return count;
  }

  function takeInput(bytes) {
    if (bytes.length === 0) return;
    typed.push(bytes);
    if (waiter !== null) {
      const pending = waiter;
      waiter = null;
      clearTimeout(pending.timer);
      pending.resolve(deliver(pending.buffer));
    }
  }

  terminal.onData((text) => takeInput(encoder.encode(text)));
  terminal.onBinary((text) => takeInput(Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff)));
  terminal.onResize(() => {
    resized = true;
    if (waiter !== null) {
      const pending = waiter;
      waiter = null;
      resized = false;
      clearTimeout(pending.timer);
      pending.resolve(-1);
    }
  });

  // What the tests and the figures read: the emulator, the program's state,
  // whether it waits for a key with nothing typed, and how many writes the
  // emulator has still to draw.
  const page = {
    terminal,
    state: 'loading',   // loading, running, ended
    waiting: false,
    pendingWrites: 0,
    typedBytes: () => typed.reduce((sum, chunk) => sum + chunk.length, 0),
  };
  window.quelmarisPage = page;

  // The first moment the program waits for a key (or has ended) with all it
  // wrote drawn, in milliseconds from the start of the page's load.
  function noteSettled() {
    if (page.settledAt === undefined && page.pendingWrites === 0 && (page.waiting || page.state === 'ended')) {
      page.settledAt = performance.now();
    }
  }

  const host = {
    write(bytes) {
      page.pendingWrites += 1;
      terminal.write(bytes, () => {
        page.pendingWrites -= 1;
        noteSettled();
      });
    },
    columns() {
      return terminal.cols;
    },
    rows() {
      return terminal.rows;
    },
    waitForInput(buffer, timeoutMilliseconds) {
      if (resized) {
        resized = false;
        return Promise.resolve(-1);
      }
      if (typed.length > 0) return Promise.resolve(deliver(buffer));
      return new Promise((settle) => {
        page.waiting = timeoutMilliseconds < 0;
        noteSettled();
        const resolve = (result) => {
          page.waiting = false;
          settle(result);
        };
        waiter = { buffer, resolve, timer: null };
        if (timeoutMilliseconds >= 0) {
          waiter.timer = setTimeout(() => {
            waiter = null;
            resolve(0);
          }, timeoutMilliseconds);
        }
      });
    },
    ended() {
      page.state = 'ended';
      noteSettled();
      showRestart(true);
    },
  };

  function start() {
    typed = [];
    resized = false;
    waiter = null;
    terminal.reset();
    showRestart(false);
    page.state = 'running';
    terminal.focus();
    // The WebAssembly inflated on the first start (quelmaris-wasm.js).
    quelmarisStart(createQuelmaris, {
      quelmarisHost: host,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    }).catch((error) => {
      console.error(error);
      terminal.write(`\r\nThe program could not be started: ${error.message}\r\n`);
      host.ended();
    });
  }

  // The button keeps its place while hidden, so that the terminal does not
  // change size when the program ends.
  function showRestart(on) {
    restartButton.style.visibility = on ? 'visible' : 'hidden';
    restartButton.disabled = !on;
  }

  restartButton.addEventListener('click', start);
  start();
})();
