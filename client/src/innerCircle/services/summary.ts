import { doc, getDoc } from "@lyravine/sdk";

import { db } from "../../backend";
import { type InnerCircleSummary, summaryOf } from "../models/summary";

/** The service's summary of the artist's hub; null while the service has written none. */
export async function readInnerCircleSummary(artistId: string): Promise<InnerCircleSummary | null> {
  const data = (await getDoc(doc(db, "innerCircleSummaries", artistId))).data();
  return data ? summaryOf(data) : null;
}
