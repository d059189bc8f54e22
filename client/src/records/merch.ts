import { Timestamp } from "@lyravine/sdk";

import { numberField, stampField, textField } from "./fieldReaders";

/** The categories an item is filed under. */
export const MerchCategory = {
  T_SHIRT: "T-Shirt",
  HOODIE: "Hoodie",
  JACKET: "Jacket",
  CAP: "Cap",
  HAT: "Hat",
  ACCESSORY: "Accessory",
} as const;

/** The store's filter for every item; an item filed under it is listed only there. */
export const kAllMerch = "All";

/** The store's filters and the upload form's choice, in this order. */
export const kMerchCategories = [kAllMerch, ...Object.values(MerchCategory)] as const;

export type MerchCategoryName = (typeof kMerchCategories)[number];

/** `users/{uid}/merch/{merchID}`, written whole by its owner. */
export interface MerchRecord {
  id: string;
  title: string;
  description: string;
  imageURL: string;
  /** The price in euros as typed; may be empty. */
  price: string;
  orderLink: string;
  category: string;
  /** The owner. */
  uid: string;
  /** The owner's clock at upload; null when missing, which sorts as the earliest. */
  date: Timestamp | null;
  /** Views by people other than the owner. */
  merchClicks: number;
}

/** What the upload form hands over besides the picture. */
export interface MerchFields {
  title: string;
  description: string;
  price: string;
  orderLink: string;
  category: MerchCategoryName;
}

export function merchRecordOf(id: string, data: Record<string, unknown>): MerchRecord {
  return {
    id: textField(data["id"]) || id,
    title: textField(data["title"]),
    description: textField(data["description"]),
    imageURL: textField(data["imageURL"]),
    price: textField(data["price"]),
    orderLink: textField(data["orderLink"]),
    category: textField(data["category"]),
    uid: textField(data["uid"]),
    date: stampField(data["date"]),
    merchClicks: numberField(data["merchClicks"]),
  };
}

/**
 * The order link as stored: trimmed, with "https://" in front unless it already starts with a
 * web scheme.
 */
export function storedOrderLink(typed: string): string {
  const trimmed = typed.trim();
  return trimmed.startsWith("http://") || trimmed.startsWith("https://")
    ? trimmed
    : `https://${trimmed}`;
}

export function newMerchRecord(
  id: string,
  uid: string,
  fields: MerchFields,
  imageURL: string,
): MerchRecord {
  return {
    id,
    title: fields.title,
    description: fields.description,
    imageURL,
    price: fields.price,
    orderLink: storedOrderLink(fields.orderLink),
    category: fields.category,
    uid,
    date: Timestamp.now(),
    merchClicks: 0,
  };
}

/** Newest first; an item without a date comes last, ties keep their order. */
export function newestMerchFirst(items: readonly MerchRecord[]): MerchRecord[] {
  const millis = (item: MerchRecord) => item.date?.toMillis() ?? Number.NEGATIVE_INFINITY;
  return [...items].sort((a, b) => {
    const [first, second] = [millis(a), millis(b)];
    return first === second ? 0 : first > second ? -1 : 1;
  });
}

/** The items the store shows under `category`: every item under "All". */
export function inCategory(items: readonly MerchRecord[], category: string): MerchRecord[] {
  return category === kAllMerch ? [...items] : items.filter((item) => item.category === category);
}
