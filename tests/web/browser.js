// Headless Chromium for the page tests, driven over the DevTools protocol on a pipe (no network
// port, no package): open a page, wait for what it says, evaluate script in it, click, take a
// screenshot of its viewport.
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "arena-chromium-"));
    const flags = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--remote-debugging-pipe", `--user-data-dir=${profile}`, "--hide-scrollbars",
      "--force-device-scale-factor=1", "about:blank",
    ];
    // Chromium's own sandbox cannot run as root; an ordinary user keeps it.
    if (process.getuid && process.getuid() === 0) flags.unshift("--no-sandbox");
    const child = spawn(process.env.ARENA_CHROMIUM || "/usr/bin/chromium", flags,
                        { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true });
    child.stderr.on("data", () => {});
    return new Browser(child, profile);
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.events = [];
    let pending = "";
    child.stdio[4].on("data", (chunk) => {
      pending += chunk.toString("utf8");
      for (let end; (end = pending.indexOf("\0")) >= 0;) {
        const message = JSON.parse(pending.slice(0, end));
        pending = pending.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else {
          this.events.push(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  // A new tab of Width by Height pixels at url.
  async open(url, width = 1100, height = 900) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send("Emulation.setDeviceMetricsOverride",
                    { width, height, deviceScaleFactor: 1, mobile: false });
    await page.send("Page.enable");
    await page.send("Page.navigate", { url });
    await page.loaded(url);
    return page;
  }

  // Asks Chromium to end, and ends what is left of its processes if it does not.
  async close() {
    const ended = new Promise((resolve) => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) resolve();
      else this.child.once("exit", resolve);
    });
    this.send("Browser.close").catch(() => {});
    const late = setTimeout(() => this.killGroup(), 10000);
    await ended;
    clearTimeout(late);
    this.killGroup();
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }

  killGroup() {
    try {
      process.kill(-this.child.pid, "SIGKILL");
    } catch (error) { /* gone already */ }
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of the expression, promises awaited.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send(
        "Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(JSON.stringify(exceptionDetails));
    return result.value;
  }

  // Waits until the document of url has loaded.
  async loaded(url) {
    for (;;) {
      const state = await this.evaluate("[location.href, document.readyState]");
      if (state[0] === url && state[1] === "complete") return;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // Waits until the expression is true in the page; no clock decides, only the page.
  async until(expression) {
    return this.evaluate(`new Promise((resolve) => {
      const check = () => { const value = (${expression}); if (value) resolve(value);
                            else requestAnimationFrame(check); };
      check(); })`);
  }

  // The viewport as PNG bytes.
  async screenshot(width, height) {
    const { data } = await this.send("Page.captureScreenshot", {
      format: "png", clip: { x: 0, y: 0, width, height, scale: 1 }, captureBeyondViewport: false,
    });
    return Buffer.from(data, "base64");
  }
}

module.exports = { Browser };
