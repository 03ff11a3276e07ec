// The replay page's controls. The board is drawn by the view's program (arena-web.js, our engine
// and replay code built to WebAssembly) once an animation frame while the replay plays; this
// script only hands it the replay, the controls and the time, and shows what it answers. Every
// text from the replay (names, notes) is put in as text, never as markup.
(function () {
  "use strict";

  const byId = (id) => document.getElementById(id);
  const ViewSize = 640;

  // "#round=R" opens paused after round R (0: after the placement); "#board" shows the board alone.
  function fragment() {
    const fields = new URLSearchParams(location.hash.replace(/^#/, ""));
    const round = fields.get("round");
    return {
      round: round !== null && /^\d+$/.test(round) ? Number(round) : null,
      board: fields.has("board"),
    };
  }

  function armyText(army) {
    if (!army) return "?";
    return `${army.soldiers} soldiers, ${army.tanks} tanks, ${army.artillery} artillery`;
  }

  function showMatch(match) {
    const [first, second] = match.players;
    byId("players").textContent = `${first} (team 1, red) against ${second} (team 2, blue)`;
    byId("armies").textContent =
        `team 1: ${armyText(match.armies["1"])}; team 2: ${armyText(match.armies["2"])}`;
    byId("map").textContent = match.map;
    byId("result").textContent = match.result || "the file ends before the result";
  }

  function showNotes(state) {
    const list = byId("note-list");
    list.replaceChildren();
    for (const note of state.notes) {
      const item = document.createElement("li");
      item.className = `team-${note.team}` + (note.mark ? " mark" : "");
      const who = document.createElement("span");
      who.className = "who";
      who.textContent = `team ${note.team}, ${note.entry}: `;
      item.append(who, document.createTextNode(note.text));
      list.append(item);
    }
    byId("notes-title").textContent = state.round === 0 ? "Notes of the placement"
                                                        : `Notes of round ${state.round}`;
    byId("no-notes").hidden = state.notes.length > 0;
  }

  function start(engine, replayText) {
    const call = (name, result, args) => engine.cwrap(name, result, args);
    const arena = {
      open: call("arena_open", "string", ["number"]),
      frame: call("arena_frame", "number", ["number"]),
      setPlaying: call("arena_set_playing", null, ["number"]),
      stepRecord: call("arena_step_record", null, []),
      stepTurn: call("arena_step_turn", null, []),
      backTurn: call("arena_back_turn", null, []),
      toStart: call("arena_to_start", null, []),
      toEnd: call("arena_to_end", null, []),
      afterRound: call("arena_after_round", null, ["number"]),
      setSpeed: call("arena_set_speed", null, ["number"]),
      state: () => JSON.parse(engine.UTF8ToString(call("arena_state", "number", [])())),
      match: () => JSON.parse(engine.UTF8ToString(call("arena_match", "number", [])())),
    };
    const size = engine.lengthBytesUTF8(replayText) + 1;
    const text = engine._malloc(size);
    engine.stringToUTF8(replayText, text, size);
    const problem = arena.open(text);
    engine._free(text);
    if (problem) {
      byId("status").textContent = `This replay cannot be shown: ${problem}`;
      document.body.dataset.ready = "error";
      return;
    }
    showMatch(arena.match());

    const board = byId("board").getContext("2d");
    const slider = byId("round");
    const speed = byId("speed");
    let state = arena.state();
    let shownState = "";
    let dirty = true;
    let last = null;
    let frames = 0;

    function changed() {
      dirty = true;
    }
    function show() {
      const text = JSON.stringify(state);
      if (text === shownState) return;
      shownState = text;
      byId("play").textContent = state.playing ? "Pause" : "Play";
      slider.max = String(state.rounds);
      if (document.activeElement !== slider) slider.value = String(state.round);
      byId("status").textContent = state.status;
      if (byId("caption")) {
        byId("caption-players").textContent = state.caption.players;
        byId("caption-progress").textContent = state.caption.progress;
      }
      showNotes(state);
      document.body.dataset.round = String(state.round);
    }
    function draw(seconds) {
      const pixels = arena.frame(seconds);
      if (pixels) {
        const bytes = new Uint8ClampedArray(engine.HEAPU8.buffer, pixels, ViewSize * ViewSize * 4);
        board.putImageData(new ImageData(bytes, ViewSize, ViewSize), 0, 0);
      }
      state = arena.state();
      show();
      // Whoever watches the page (its tests) can tell a frame drawn after what they did.
      document.body.dataset.frames = String(++frames);
    }
    function tick(now) {
      // A frame after a long pause (a hidden tab) moves the replay no further than a tenth.
      const seconds = last === null ? 0 : Math.min((now - last) / 1000, 0.1);
      last = now;
      if (state.playing || dirty) {
        dirty = false;
        draw(state.playing ? seconds : 0);
        document.body.dataset.ready = "1";
      }
      requestAnimationFrame(tick);
    }
    function act(action) {
      return () => {
        action();
        changed();
      };
    }
    function togglePlay() {
      arena.setPlaying(state.playing ? 0 : 1);
      state = arena.state();
    }
    function followFragment() {
      const wanted = fragment();
      document.body.classList.toggle("board-only", wanted.board);
      if (wanted.round !== null) arena.afterRound(wanted.round);
      changed();
    }
    function stepSpeed(by) {
      const next = speed.selectedIndex + by;
      if (next < 0 || next >= speed.options.length) return;
      speed.selectedIndex = next;
      arena.setSpeed(Number(speed.value));
    }

    byId("to-start").addEventListener("click", act(arena.toStart));
    byId("back-turn").addEventListener("click", act(arena.backTurn));
    byId("play").addEventListener("click", act(togglePlay));
    byId("step-record").addEventListener("click", act(arena.stepRecord));
    byId("step-turn").addEventListener("click", act(arena.stepTurn));
    byId("to-end").addEventListener("click", act(arena.toEnd));
    slider.addEventListener("input", act(() => arena.afterRound(Number(slider.value))));
    speed.addEventListener("change", () => arena.setSpeed(Number(speed.value)));
    document.addEventListener("keydown", (event) => {
      if (event.target === speed) return;
      const keys = {
        " ": togglePlay,
        "ArrowRight": event.shiftKey ? arena.stepTurn : arena.stepRecord,
        "ArrowLeft": event.shiftKey ? arena.backTurn : null,
        "Home": arena.toStart,
        "End": arena.toEnd,
        "+": () => stepSpeed(1),
        "=": () => stepSpeed(1),
        "-": () => stepSpeed(-1),
      };
      const action = keys[event.key];
      if (!action) return;
      event.preventDefault();
      action();
      changed();
    });
    window.addEventListener("hashchange", followFragment);
    followFragment();
    requestAnimationFrame(tick);
  }

  const replayText = JSON.parse(byId("arena-replay").textContent);
  document.body.classList.toggle("board-only", fragment().board);
  ArenaReplayModule().then((engine) => start(engine, replayText), (error) => {
    byId("status").textContent = `The replay's program could not start: ${error}`;
    document.body.dataset.ready = "error";
  });
})();
