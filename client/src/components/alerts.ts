// The one place that shows the user a modal alert or question: failures in the exact words of
// their feature, with the cause written to the console under the feature's own prefix.

/** A failure's cause, written to the console before the user sees the feature's text. */
export interface LoggedCause {
  /** The feature's console prefix, e.g. "❌ Upload failed:". */
  prefix: string;
  cause: unknown;
}

/** Tells the user that something failed, in the feature's words; logs the cause when given. */
export function reportFailure(text: string, logged?: LoggedCause): void {
  if (logged) console.error(logged.prefix, logged.cause);
  window.alert(text);
}

/** Tells the user something that is no failure: a success or a reminder. */
export function showNotice(text: string): void {
  window.alert(text);
}

/** Asks the user a yes-or-no question, with a second line when given; answers true for yes. */
export function askUser(question: string, secondLine?: string): boolean {
  return window.confirm(secondLine === undefined ? question : `${question}\n${secondLine}`);
}

/**
 * Asks the user for a line of text, filled in with `initial`; answers what was entered, or null
 * when the question was cancelled.
 */
export function askForText(question: string, initial: string): string | null {
  return window.prompt(question, initial);
}
