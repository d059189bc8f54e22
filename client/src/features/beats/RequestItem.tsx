import type { BeatRequest } from "../../records/beat";
import { openExternal } from "../../utils/openExternal";

const kRequestDate = new Intl.DateTimeFormat("de-DE", { dateStyle: "medium", timeStyle: "short" });

/** `requestDate` in German medium date and short time; empty without a date. */
export function requestDateText(request: BeatRequest): string {
  return request.requestDate ? kRequestDate.format(request.requestDate.toDate()) : "";
}

/** A new mail to the requester about the beat, the subject URL-encoded. */
export function requestMailAddress(request: BeatRequest, title: string): string {
  return `mailto:${request.email}?subject=${encodeURIComponent(`About your Request for ${title}`)}`;
}

/** One request; a click opens a new mail to the requester. */
export default function RequestItem({ request, title }: { request: BeatRequest; title: string }) {
  return (
    <button
      type="button"
      className="beat-request"
      onClick={() => void openExternal(requestMailAddress(request, title))}
    >
      <span>Request by: {request.name}</span>
      <span>E-Mail: {request.email}</span>
      <span>Date: {requestDateText(request)}</span>
    </button>
  );
}
