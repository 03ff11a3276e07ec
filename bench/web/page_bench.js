// The replay page of a 1000-round match (idle against idle, the default armies) beside that of
// a 12-round one (tactician against rusher): each page's size, and the time from the start of
// its navigation in headless Chromium to its first board drawn, the median of Runs openings.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { Browser } = require("../../tests/web/browser.js");

const bin = process.env.ARENA_BIN_DIR;
const Runs = 7;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "arena-page-bench-"));

function page(name, players) {
  const replay = path.join(scratch, `${name}.jsonl`);
  const html = path.join(scratch, `${name}.html`);
  execFileSync(path.join(bin, "arena-run"),
               ["--log", replay, ...players.map((p) => path.join(bin, "players", `${p}.dll`))],
               { stdio: "ignore" });
  execFileSync(path.join(bin, "arena-replay"), ["--export", html, replay]);
  return { name, replay, html };
}

async function openingMs(browser, file) {
  const tab = await browser.open(`file://${file}`);
  await tab.until("document.body.dataset.ready");
  const ms = await tab.evaluate("performance.now()");
  await tab.send("Page.close").catch(() => {});
  return ms;
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

(async () => {
  const pages = [page("idle-1000-rounds", ["idle", "idle"]), page("tactician-rusher", ["tactician", "rusher"])];
  const browser = await Browser.launch();
  const times = new Map(pages.map((p) => [p.name, []]));
  for (let run = 0; run < Runs; ++run)
    for (const p of pages) times.get(p.name).push(await openingMs(browser, p.html));
  await browser.close();
  const [long, short] = pages.map((p) => ({ ...p, ms: median(times.get(p.name)) }));
  for (const p of [long, short]) {
    const rounds = JSON.parse(fs.readFileSync(p.replay, "utf8").trim().split("\n").pop()).rounds;
    console.log(`${p.name}: ${rounds} rounds, replay ${fs.statSync(p.replay).size} bytes, ` +
                `page ${fs.statSync(p.html).size} bytes, opened in ${p.ms.toFixed(0)} ms ` +
                `(median of ${Runs})`);
  }
  console.log(`1000 rounds against 12: ${(long.ms / short.ms).toFixed(2)} times the opening time`);
  fs.rmSync(scratch, { recursive: true, force: true });
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
