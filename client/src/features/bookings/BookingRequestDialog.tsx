import { useState } from "react";

import { reportFailure, showNotice } from "../../components/alerts";
import {
  type BookingForm,
  emptyBookingForm,
  isBookingFormComplete,
} from "../../records/bookingRequest";
import { sendBookingRequest } from "../../services/bookingRequests";

import "./Bookings.css";

export { type BookingForm, emptyBookingForm };

export const kIncompleteBooking = "Please fill in all required fields.";
export const kBookingSent = "Booking request sent!";
export const kBookingRefused = "This artist is not accepting booking requests right now.";
export const kBookingFailed = "❌ Booking request could not be sent.";

interface Props {
  artistUid: string;
  /** Held by the page, so the typed values outlive the dialog for the rest of the visit. */
  form: BookingForm;
  onFormChange(form: BookingForm): void;
  onClose(): void;
}

const kInputs = [
  ["location", "Location"],
  ["date", "Date"],
  ["type", "Type"],
  ["phone", "Phone"],
  ["email", "Email"],
] as const;

/** Asks the artist for a performance; sending needs a signed-in viewer. */
export function BookingRequestDialog({ artistUid, form, onFormChange, onClose }: Props) {
  const [sending, setSending] = useState(false);

  async function send() {
    if (sending) return;
    if (!isBookingFormComplete(form)) {
      reportFailure(kIncompleteBooking);
      return;
    }
    setSending(true);
    try {
      const outcome = await sendBookingRequest(artistUid, form);
      if (outcome === "refused") reportFailure(kBookingRefused);
      if (outcome !== "sent") return;
      showNotice(kBookingSent);
      onClose();
    } catch (failure) {
      reportFailure(kBookingFailed, { prefix: "❌ Booking request failed:", cause: failure });
    } finally {
      setSending(false);
    }
  }

  return (
    <div className="booking-dialog-backdrop">
      <div className="booking-dialog" role="dialog" aria-modal="true" aria-labelledby="booking">
        <h2 id="booking">Booking Request</h2>
        {kInputs.map(([field, label]) => (
          <input
            key={field}
            placeholder={label}
            aria-label={label}
            value={form[field]}
            onChange={(event) => onFormChange({ ...form, [field]: event.target.value })}
          />
        ))}
        <textarea
          placeholder="Additional Info"
          aria-label="Additional Info"
          rows={4}
          value={form.additionalInfo}
          onChange={(event) => onFormChange({ ...form, additionalInfo: event.target.value })}
        />
        <div className="booking-dialog-buttons">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            className="booking-primary"
            disabled={sending}
            onClick={() => void send()}
          >
            Send Request
          </button>
        </div>
      </div>
    </div>
  );
}
