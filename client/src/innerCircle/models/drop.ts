import type { Timestamp } from "@lyravine/sdk";

import { numberField, stampField, textField, textsField } from "../../records/fieldReaders";
import { toWebAddress } from "../../utils/webAddress";

/** An artist keeps at most this many drop documents, active or not. */
export const kMaxDrops = 4;
/** A drop shows at most this many pictures; of a larger choice the first ones are taken. */
export const kMaxDropPictures = 4;

export const kMaxDropsMessage = "Max 4 drops allowed.";

/** `users/{artistId}/premiumDrops/{dropId}`, written whole by the artist. */
export interface Drop {
  id: string;
  title: string;
  description: string;
  /** Download addresses of the pictures, in the order chosen. */
  imageURLs: string[];
  /** Euros. */
  price: number;
  /** Where the item is ordered; may be empty. */
  orderLink: string;
  /** The artist's clock at creation; null when missing. */
  date: Timestamp | null;
  isActive: boolean;
  /** The artist, who alone may delete the drop. */
  ownerUID: string;
}

/** A stored drop with the readers' defaults for missing or malformed fields. */
export function dropOf(id: string, data: Record<string, unknown>): Drop {
  const active = data["isActive"];
  return {
    id,
    title: textField(data["title"]),
    description: textField(data["description"]),
    imageURLs: textsField(data["imageURLs"]),
    price: numberField(data["price"]),
    orderLink: textField(data["orderLink"]),
    date: stampField(data["date"]),
    isActive: typeof active === "boolean" ? active : true,
    ownerUID: textField(data["ownerUID"]),
  };
}

/** What the upload form holds besides the pictures, as typed. */
export interface DropForm {
  title: string;
  description: string;
  price: string;
  orderLink: string;
}

/** The form's price and order link as stored, or why they cannot be. */
export type CheckedDropForm =
  { ok: true; price: number; orderLink: string } | { ok: false; message: string };

/**
 * Checks the typed price and order link before anything is uploaded: the price must be a finite
 * number of at least 0 (an empty field is 0), the link empty or a web address; a bare address
 * gets "https://" in front.
 */
export function checkDropForm(form: Pick<DropForm, "price" | "orderLink">): CheckedDropForm {
  const typedPrice = form.price.trim();
  const price = typedPrice === "" ? 0 : Number(typedPrice);
  if (!Number.isFinite(price) || price < 0) {
    return { ok: false, message: "Please enter a price of 0 or more." };
  }
  if (form.orderLink.trim() === "") return { ok: true, price, orderLink: "" };
  const address = toWebAddress(form.orderLink);
  if (!address.ok) return { ok: false, message: `Order Link: ${address.reason}` };
  return { ok: true, price, orderLink: address.url };
}

/** The first pictures of a choice, as many as a drop holds. */
export function dropPictures<T>(chosen: readonly T[]): T[] {
  return chosen.slice(0, kMaxDropPictures);
}

/** The address "Order" opens: only http and https, never what a stored record might hold else. */
export function orderAddressOf(orderLink: string): string | null {
  try {
    const url = new URL(orderLink);
    const web = url.protocol === "http:" || url.protocol === "https:";
    return web && url.hostname !== "" ? url.href : null;
  } catch {
    return null;
  }
}

/** The picture shown after stepping `by` from `index`: it stops at the first and the last. */
export function steppedPicture(index: number, by: -1 | 1, count: number): number {
  return Math.min(Math.max(index + by, 0), Math.max(count - 1, 0));
}
