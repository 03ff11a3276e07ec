// The replay's web page in headless Chromium, as a user's browser opens it: the board of the
// page is the board of arena-replay --still, pixel for pixel; the notes beside it are the
// round's, shown as text; the controls go where they say; and the page works from a file and
// from a web server alike, fetching nothing.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { Browser } = require("./browser.js");
const { readPng } = require("./png.js");

const bin = process.env.ARENA_BIN_DIR;
const noter = process.env.ARENA_NOTER;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "arena-page-"));

function run(program, args) {
  return execFileSync(path.join(bin, program), args, { stdio: ["ignore", "pipe", "ignore"] });
}

// A real match's replay and its page.
function matchPage(name, players) {
  const replay = path.join(scratch, `${name}.jsonl`);
  const page = path.join(scratch, `${name}.html`);
  run("arena-run", ["--log", replay, ...players]);
  run("arena-replay", ["--export", page, replay]);
  return { replay, page, url: `file://${page}` };
}

const sample = (name) => path.join(bin, "players", `${name}.dll`);
const fight = matchPage("fight", [sample("tactician"), sample("rusher")]);
const noted = matchPage("noted", [noter, sample("rusher")]);

let browser;
test.before(async () => { browser = await Browser.launch(); });
test.after(async () => {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function opened(url, width = 1100, height = 900) {
  const page = await browser.open(url, width, height);
  assert.equal(await page.until("document.body.dataset.ready"), "1", "the page starts");
  return page;
}

const text = (page, id) => page.evaluate(`document.getElementById(${JSON.stringify(id)}).textContent`);

test("the board at #round=4&board is the board of arena-replay --still 4", async () => {
  const still = path.join(scratch, "still4.png");
  run("arena-replay", ["--still", "4", "--export", still, fight.replay]);
  const page = await opened(`${fight.url}#round=4&board`, 640, 640);
  const shot = readPng(await page.screenshot(640, 640));
  const wanted = readPng(fs.readFileSync(still));
  assert.equal(shot.width, 640);
  assert.equal(shot.height, 640);
  let differing = 0;
  for (let i = 0; i < wanted.rgb.length; i += 3)
    if (shot.rgb[i] !== wanted.rgb[i] || shot.rgb[i + 1] !== wanted.rgb[i + 1] ||
        shot.rgb[i + 2] !== wanted.rgb[i + 2]) ++differing;
  assert.equal(differing, 0, "every pixel of the board is the desktop view's");
});

test("the page at a round shows that round's notes, as text", async () => {
  const page = await opened(`${noted.url}#round=3`);
  assert.equal(await text(page, "notes-title"), "Notes of round 3");
  const notes = await page.evaluate(
      "[...document.querySelectorAll('#note-list li')].map((item) => item.textContent)");
  assert.deepEqual(notes.sort(), ["team 1, Proceed2: bad \uFFFD byte",
                                  "team 1, Proceed2: mark 3 4 r3",
                                  "team 1, Proceed2: round 3"]);
  await page.evaluate("location.hash = '#round=1'");
  await page.until("document.getElementById('notes-title').textContent === 'Notes of round 1'");
  const markup = await page.evaluate(
      "[...document.querySelectorAll('#note-list li')].map((item) => item.textContent)");
  assert.ok(markup.includes("team 1, Proceed2: </script><b>not bold</b>"), markup.join("\n"));
  assert.equal(await page.evaluate("document.querySelectorAll('#note-list b').length"), 0,
               "a note's markup stays text");
});

test("the controls move to the rounds they name", async () => {
  const page = await opened(`${fight.url}#round=2`);
  const rounds = JSON.parse(fs.readFileSync(fight.replay, "utf8").trim().split("\n").pop()).rounds;
  const status = () => text(page, "status");
  const press = async (id) => {
    const frames = await page.evaluate("Number(document.body.dataset.frames)");
    await page.evaluate(`document.getElementById('${id}').click()`);
    // A step plays to where it stops, and the page says so when a frame finds it paused there.
    await page.until(`Number(document.body.dataset.frames) > ${frames} &&
                      document.getElementById('play').textContent === 'Play'`);
  };
  assert.match(await status(), /^After round 2 of /);
  await press("step-turn");
  assert.match(await status(), /^Round 3 of \d+, rusher \(team 2\) to move/);
  await press("back-turn");
  assert.match(await status(), /^Round 3 of \d+, tactician \(team 1\) to move/);
  await press("to-start");
  assert.match(await status(), /^Placement; /);
  await press("step-record");
  assert.match(await status(), /^Placement; /, "one record of the placement");
  await press("to-end");
  assert.match(await status(), new RegExp(`^After round ${rounds} of ${rounds}; .*tactician \\(team 1\\) wins after ${rounds} rounds$`),
               "the status line ends with the whole result");
  await page.evaluate(`(() => { const slider = document.getElementById('round');
                               slider.value = '5'; slider.dispatchEvent(new Event('input')); })()`);
  await page.until("document.body.dataset.round === '5'");
  assert.match(await status(), /^After round 5 of /);
  await page.evaluate("document.getElementById('play').click()");
  await page.until("document.getElementById('play').textContent === 'Pause'");
});

test("with --caption the page shows the animations' caption below its board, as the replay goes", async () => {
  const page = path.join(scratch, "captioned.html");
  run("arena-replay", ["--caption", "--export", page, fight.replay]);
  const rounds = JSON.parse(fs.readFileSync(fight.replay, "utf8").trim().split("\n").pop()).rounds;
  const captioned = await opened(`file://${page}#round=4`);
  assert.equal(await text(captioned, "caption-players"), "tactician (team 1) against rusher (team 2)");
  assert.equal(await text(captioned, "caption-progress"), `Round 4 of ${rounds}`);
  const below = await captioned.evaluate(
      "document.getElementById('caption').getBoundingClientRect().top - " +
      "document.getElementById('board').getBoundingClientRect().bottom");
  assert.ok(below >= 0 && below < 1, `the caption is right below the board (${below} pixels)`);
  await captioned.evaluate("document.getElementById('to-end').click()");
  await captioned.until("document.getElementById('caption-progress').textContent.includes('wins')");
  assert.equal(await text(captioned, "caption-progress"), `tactician (team 1) wins after ${rounds} rounds`);
  const plain = await opened(fight.url);
  assert.equal(await plain.evaluate("document.getElementById('caption')"), null,
               "without --caption the page has none");
});

test("the page opens from a web server too, and asks it for nothing else", async () => {
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push(request.url);
    if (request.url === "/matches/noted") {
      response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      response.end(fs.readFileSync(noted.page));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    const page = await opened(`http://127.0.0.1:${server.address().port}/matches/noted#round=2`);
    assert.equal(await text(page, "notes-title"), "Notes of round 2");
    assert.deepEqual(asked.filter((url) => url !== "/favicon.ico"), ["/matches/noted"]);
  } finally {
    server.close();
  }
});

// Serves Folder's files as they are, as any static web server would; answers what it was asked.
async function staticServer(folder) {
  const asked = [];
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, "http://here").pathname);
    asked.push(wanted);
    const file = path.join(folder, path.normalize(wanted));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": file.endsWith(".html") ? "text/html" : "text/plain" });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, asked, root: `http://127.0.0.1:${server.address().port}` };
}

test("a report made with --replays links every match to its replay page, from disk and server", async () => {
  const event = path.join(scratch, "event");
  const report = path.join(event, "report.html");
  fs.mkdirSync(event);
  execFileSync(path.join(bin, "arena-tournament"),
               ["--quiet", "--db", path.join(event, "t.sqlite"), "--replays",
                path.join(event, "replays"), "--report", report, "--name", "Class <7b>",
                sample("tactician"), sample("rusher")], { stdio: "ignore" });
  const page = await browser.open(`file://${report}`);
  const links = await page.evaluate(
      "[...document.querySelectorAll('table.matches tr')].slice(1).map((row) => " +
      "row.querySelector('a.replay') && row.querySelector('a.replay').getAttribute('href'))");
  assert.equal(links.length, 2, "one row a match");
  assert.ok(links.every((link) => link && !link.startsWith("/")), links.join(" "));
  assert.equal(await page.evaluate("document.querySelector('h1').textContent"), "Class <7b>");
  const { server, asked, root } = await staticServer(scratch);
  try {
    for (const link of links) {
      for (const base of [`file://${event}/`, `${root}/event/`]) {
        const match = await opened(new URL(link, base).href);
        assert.match(await text(match, "status"), /tactician \(team \d\) against rusher|rusher \(team \d\) against tactician/);
      }
    }
    assert.ok(asked.every((file) => file.startsWith("/event/replays/") || file === "/favicon.ico"),
              asked.join(" "));
  } finally {
    server.close();
  }
});
