import { Timestamp } from "@lyravine/sdk";

import { stampField, textField } from "./fieldReaders";

/** What the sender types into the booking dialog; every field is free text. */
export interface BookingForm {
  location: string;
  /** The requested date as typed; never parsed on the way in. */
  date: string;
  type: string;
  phone: string;
  email: string;
  /** The only field that may stay empty. */
  additionalInfo: string;
}

export const emptyBookingForm: BookingForm = {
  location: "",
  date: "",
  type: "",
  phone: "",
  email: "",
  additionalInfo: "",
};

/** True when every field but the additional info holds something. */
export function isBookingFormComplete(form: BookingForm): boolean {
  return [form.location, form.date, form.type, form.phone, form.email].every((value) => value);
}

/**
 * A booking request, stored twice with one id: the artist's copy
 * `users/{artistUID}/received_booking_requests/{bookingID}` and the sender's copy
 * `users/{senderUID}/sent_booking_requests/{bookingID}`.
 */
export interface BookingRequestRecord extends BookingForm {
  bookingID: string;
  senderUID: string;
  artistUID: string;
  /** The sender's clock at sending; null when missing. */
  timestamp: Timestamp | null;
}

/** The artist's decision, kept on the artist's copy only. */
export const kBookingDecisions = { open: 0, accepted: 1, declined: 2 } as const;

export type BookingStatus = keyof typeof kBookingDecisions;

/** The artist's copy as the inbox reads it. */
export interface ReceivedBookingRequest extends BookingRequestRecord {
  status: BookingStatus;
}

export function newBookingRequest(
  bookingID: string,
  senderUID: string,
  artistUID: string,
  form: BookingForm,
): BookingRequestRecord {
  return {
    bookingID,
    senderUID,
    artistUID,
    location: form.location,
    date: form.date,
    type: form.type,
    phone: form.phone,
    email: form.email,
    additionalInfo: form.additionalInfo,
    timestamp: Timestamp.now(),
  };
}

/** A request without a decision, or with one this client does not know, is open. */
export function bookingStatusOf(accepted: unknown): BookingStatus {
  if (accepted === kBookingDecisions.accepted) return "accepted";
  if (accepted === kBookingDecisions.declined) return "declined";
  return "open";
}

export function receivedBookingRequestOf(
  id: string,
  data: Record<string, unknown>,
): ReceivedBookingRequest {
  return {
    bookingID: textField(data["bookingID"]) || id,
    senderUID: textField(data["senderUID"]),
    artistUID: textField(data["artistUID"]),
    location: textField(data["location"]),
    date: textField(data["date"]),
    type: textField(data["type"]),
    phone: textField(data["phone"]),
    email: textField(data["email"]),
    additionalInfo: textField(data["additionalInfo"]),
    timestamp: stampField(data["timestamp"]),
    status: bookingStatusOf(data["accepted"]),
  };
}
