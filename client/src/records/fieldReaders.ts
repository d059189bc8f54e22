import { Timestamp } from "@lyravine/sdk";

/** Readers of stored fields: a missing or mistyped field reads as its kind's empty value. */
export function textField(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function flagField(value: unknown): boolean {
  return value === true;
}

export function textsField(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item) => typeof item === "string") : [];
}

export function numberField(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

export function stampField(value: unknown): Timestamp | null {
  return value instanceof Timestamp ? value : null;
}
