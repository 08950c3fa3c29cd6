// Debian's Chromium, headless, with a fresh profile and no background traffic: the pages under
// test need nothing but their own files, and this machine's network is closed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

// deviceScaleFactor: device pixels per CSS pixel of every page (1 by default).
export async function launchChromium(profilePrefix, { deviceScaleFactor = 1 } = {}) {
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), profilePrefix));
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-quic"],
    viewport: { width: 1200, height: 900 },
    deviceScaleFactor,
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profileDir, { recursive: true, force: true });
    },
  };
}
