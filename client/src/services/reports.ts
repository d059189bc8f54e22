import { doc, serverTimestamp, setDoc } from "@lyravine/sdk";

import { db } from "../backend";
import type { ReportRecord } from "../records/report";

import { signedInUid } from "./session";

/** Why a report was not stored before reaching the service. */
export class ReportNotSent extends Error {
  constructor(
    readonly code: "signed-out" | "no-reason",
    message: string,
  ) {
    super(message);
    this.name = "ReportNotSent";
  }
}

/**
 * Stores the signed-in viewer's report about `reportedUID` under a new random id; rejects with a
 * `ReportNotSent` when no one is signed in or the reason is blank, else with the service's error.
 */
export async function sendReport(reportedUID: string, reason: string): Promise<void> {
  const reporterUID = signedInUid();
  if (reporterUID === null) throw new ReportNotSent("signed-out", "sign in to report a profile");
  const trimmed = reason.trim();
  if (trimmed === "") throw new ReportNotSent("no-reason", "a report needs a reason");
  const record: ReportRecord = {
    reporterUID,
    reportedUID,
    reason: trimmed,
    createdAt: serverTimestamp(),
  };
  await setDoc(doc(db, "reports", crypto.randomUUID()), { ...record });
}
