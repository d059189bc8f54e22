import { mkdirSync } from "node:fs";
import { basename } from "node:path";
import { fileURLToPath } from "node:url";

import { launchChromium } from "@lyravine/test-support";
import type { Browser, Page } from "playwright-core";
import { test as base } from "vitest";

const kArtifactsDir = fileURLToPath(new URL("../artifacts/", import.meta.url));

const kActionTimeoutMs = 10000;

/** "gate.test.ts" and "locks again" → "gate-test-ts-locks-again". */
function artifactName(fileName: string, testName: string): string {
  return `${basename(fileName)}-${testName}`.replace(/[^A-Za-z0-9-]+/g, "-").slice(0, 120);
}

interface Fixtures {
  browser: Browser;
  /** A page in a browser context of its own: fresh session storage and no signed-in user. */
  page: Page;
  /** The texts of the page's alerts, in order; every alert is accepted. */
  alerts: string[];
}

export const test = base.extend<Fixtures>({
  browser: [
    // eslint-disable-next-line no-empty-pattern -- Vitest reads a fixture's needs from this pattern.
    async ({}, use) => {
      const browser = await launchChromium();
      await use(browser);
      await browser.close();
    },
    { scope: "file" },
  ],
  page: async ({ browser, task }, use) => {
    const context = await browser.newContext();
    // Shorter than the test's own limit, so a missing element fails with what was awaited.
    context.setDefaultTimeout(kActionTimeoutMs);
    try {
      const page = await context.newPage();
      await use(page);
      if (task.result?.state === "fail") {
        mkdirSync(kArtifactsDir, { recursive: true });
        const name = artifactName(task.file.name, task.name);
        await page.screenshot({ path: `${kArtifactsDir}${name}.png` });
      }
    } finally {
      await context.close();
    }
  },
  alerts: async ({ page }, use) => {
    const alerts: string[] = [];
    page.on("dialog", (dialog) => {
      alerts.push(dialog.message());
      void dialog.accept();
    });
    await use(alerts);
  },
});
