import type { BookingRequestRecord } from "../../records/bookingRequest";
import { openExternal } from "../../utils/openExternal";
import { mapAddress } from "../tours/tourLinks";

interface Props {
  request: BookingRequestRecord;
  onClose(): void;
}

/** Ways to reach the sender of a request, each handed to the system. */
export function ContactDialog({ request, onClose }: Props) {
  return (
    <div className="booking-dialog-backdrop">
      <div className="booking-dialog" role="dialog" aria-modal="true" aria-labelledby="contact">
        <h2 id="contact">Contact</h2>
        <button type="button" onClick={() => void openExternal(`mailto:${request.email}`)}>
          Send E-Mail
        </button>
        <button type="button" onClick={() => void openExternal(`tel:${request.phone}`)}>
          Call
        </button>
        <button type="button" onClick={() => void openExternal(mapAddress(request.location))}>
          Show on Maps
        </button>
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
    </div>
  );
}
