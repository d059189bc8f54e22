import type { Browser, BrowserContext, Dialog, Page } from "playwright-core";

import { signIn } from "./app";
import type { Person } from "./people";

const kActionTimeoutMs = 10000;

/** Signs in through the sign-in view and waits for the feed's heading. */
export async function signInToFeed(page: Page, person: Person): Promise<void> {
  await signIn(page, person.account);
  await page.getByRole("heading", { name: "Feed" }).waitFor();
}

/** What a page asked its user, with the texts typed into its prompts. */
export interface Dialogs {
  /** The message of every alert, question and prompt, in order. */
  messages: string[];
  /** What the next prompts get typed in, in order; a prompt beyond them is cancelled. */
  answers: string[];
}

/** Accepts every alert and question of `page` and answers its prompts from `answers`. */
export function answerDialogs(page: Page): Dialogs {
  const dialogs: Dialogs = { messages: [], answers: [] };
  page.on("dialog", (dialog: Dialog) => {
    dialogs.messages.push(dialog.message());
    if (dialog.type() !== "prompt") {
      void dialog.accept();
      return;
    }
    const answer = dialogs.answers.shift();
    void (answer === undefined ? dialog.dismiss() : dialog.accept(answer));
  });
  return dialogs;
}

/**
 * Runs `use` with a page in a browser context of its own, for a second person at another
 * computer; the context is closed afterwards.
 */
export async function withOwnContext<T>(
  browser: Browser,
  use: (page: Page, context: BrowserContext) => Promise<T>,
): Promise<T> {
  const context = await browser.newContext();
  context.setDefaultTimeout(kActionTimeoutMs);
  try {
    return await use(await context.newPage(), context);
  } finally {
    await context.close();
  }
}
