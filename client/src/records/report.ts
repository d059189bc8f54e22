import type { FieldValue } from "@lyravine/sdk";

/**
 * `reports/{reportId}`: a signed-in viewer's report about a profile, for the operator; no client
 * reads it back.
 */
export interface ReportRecord {
  /** The viewer who reports. */
  reporterUID: string;
  /** The profile owner reported. */
  reportedUID: string;
  /** What the viewer typed, trimmed. */
  reason: string;
  /** The server's commit time. */
  createdAt: FieldValue;
}
