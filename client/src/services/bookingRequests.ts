import { collection, deleteDoc, doc, getDocs, setDoc, updateDoc } from "@lyravine/sdk";

import { db } from "../backend";
import {
  type BookingForm,
  type BookingStatus,
  kBookingDecisions,
  newBookingRequest,
  type ReceivedBookingRequest,
  receivedBookingRequestOf,
} from "../records/bookingRequest";

import { sendNotification } from "./notifications";
import { signedInUid } from "./session";
import { readUser } from "./users";

function receivedCopy(artistUID: string, bookingID: string) {
  return doc(db, "users", artistUID, "received_booking_requests", bookingID);
}

function sentCopy(senderUID: string, bookingID: string) {
  return doc(db, "users", senderUID, "sent_booking_requests", bookingID);
}

function isRefusal(failure: unknown): boolean {
  return (
    typeof failure === "object" &&
    failure !== null &&
    "code" in failure &&
    failure.code === "permission-denied"
  );
}

export type BookingOutcome = "sent" | "signedOut" | "refused";

/**
 * Sends a booking request from the signed-in user to `artistUID`: the artist's copy first (the
 * service refuses it while the artist does not accept bookings: "refused"), then the sender's
 * copy, then the notification. Nothing is sent without a signed-in user ("signedOut"); any other
 * failure of the artist's copy rejects.
 */
export async function sendBookingRequest(
  artistUID: string,
  form: BookingForm,
): Promise<BookingOutcome> {
  const senderUID = signedInUid();
  if (senderUID === null) return "signedOut";
  const record = newBookingRequest(crypto.randomUUID(), senderUID, artistUID, form);
  try {
    await setDoc(receivedCopy(artistUID, record.bookingID), { ...record });
  } catch (failure) {
    if (isRefusal(failure)) return "refused";
    throw failure;
  }
  // The artist has the request now; sending again would only duplicate it, so a missing
  // sender's copy (which no view lists) is logged rather than reported as a failed request.
  try {
    await setDoc(sentCopy(senderUID, record.bookingID), { ...record });
  } catch (failure) {
    console.error("❌ Sender's copy of the booking request not written:", failure);
  }
  await sendNotification({ tag: 6, artistID: artistUID, toUID: artistUID });
  return "sent";
}

/** A received request with the name of its sender ("Unknown" without a record or name). */
export interface InboxEntry extends ReceivedBookingRequest {
  senderName: string;
}

async function senderNameOf(senderUID: string): Promise<string> {
  if (!senderUID) return "Unknown";
  return (await readUser(senderUID))?.name || "Unknown";
}

/** Every request the artist received, newest first; one without a timestamp comes last. */
export async function readInbox(artistUID: string): Promise<InboxEntry[]> {
  const snapshot = await getDocs(collection(db, "users", artistUID, "received_booking_requests"));
  const entries = await Promise.all(
    snapshot.docs.map(async (entry) => {
      const request = receivedBookingRequestOf(entry.id, entry.data() ?? {});
      return { ...request, senderName: await senderNameOf(request.senderUID) };
    }),
  );
  const millis = (entry: InboxEntry) => entry.timestamp?.toMillis() ?? Number.NEGATIVE_INFINITY;
  return entries.sort((a, b) => millis(b) - millis(a) || 0);
}

/**
 * Records the artist's decision on the artist's copy. Accepting or declining also deletes the
 * sender's copy; reopening does not bring it back.
 */
export async function decideBookingRequest(
  artistUID: string,
  request: Pick<ReceivedBookingRequest, "bookingID" | "senderUID">,
  status: BookingStatus,
): Promise<void> {
  await updateDoc(receivedCopy(artistUID, request.bookingID), {
    accepted: kBookingDecisions[status],
  });
  if (status !== "open" && request.senderUID) {
    await deleteDoc(sentCopy(request.senderUID, request.bookingID));
  }
}
