import type { AudienceLimit } from "../../records/party";
import type { NewPartyInput } from "../../services/parties";

/** The creation form as typed. */
export interface PartyForm {
  title: string;
  promotionText: string;
  /** The local date-and-time field's value, e.g. "2027-03-01T20:00". */
  startText: string;
  /** Song ids in the order they were selected. */
  selected: string[];
  freeForAll: boolean;
  priceText: string;
  allowMore: boolean;
  largerAudience: Exclude<AudienceLimit, 100>;
}

export const kEmptyPartyForm: PartyForm = {
  title: "",
  promotionText: "",
  startText: "",
  selected: [],
  freeForAll: true,
  priceText: "",
  allowMore: false,
  largerAudience: 500,
};

/** The first check the form fails, in the words of its alert; null when it passes. */
export function formProblem(form: PartyForm): string | null {
  if (form.title.trim() === "") return "Please enter a title.";
  if (form.selected.length === 0) return "Please select at least one song.";
  if (!form.freeForAll && form.priceText.trim() === "") return "Enter a price.";
  return null;
}

/** Selects the song when it is not selected (at the end of the queue), else deselects it. */
export function toggledSelection(selected: readonly string[], songId: string): string[] {
  return selected.includes(songId) ? selected.filter((id) => id !== songId) : [...selected, songId];
}

/** What a form that passed its checks creates; the price is taken as a number as typed. */
export function partyInputOf(form: PartyForm): NewPartyInput {
  return {
    title: form.title,
    promotionText: form.promotionText,
    startsAt: new Date(form.startText),
    trackIds: form.selected,
    freeForAll: form.freeForAll,
    price: form.freeForAll ? 0 : Number(form.priceText),
    peopleMax: form.allowMore ? form.largerAudience : 100,
  };
}
