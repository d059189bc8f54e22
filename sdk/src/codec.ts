import { Bytes } from "./bytes.js";
import { LyravineError } from "./errors.js";
import { FieldValue } from "./field_value.js";
import { Timestamp } from "./timestamp.js";

export type DocumentData = Record<string, unknown>;

/** The largest magnitude sent as an integer; larger integral numbers would not fit 64 bits. */
const kIntegerLimit = 2 ** 63;

function encodeNumber(n: number): unknown {
  if (Number.isNaN(n)) return { $double: "NaN" };
  if (n === Infinity) return { $double: "Infinity" };
  if (n === -Infinity) return { $double: "-Infinity" };
  if (Number.isInteger(n) && Math.abs(n) >= kIntegerLimit) return { $double: n };
  return n;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** Writes a value in the service's typed JSON form. */
export function encodeValue(value: unknown): unknown {
  if (value === null || typeof value === "boolean" || typeof value === "string") return value;
  if (typeof value === "number") return encodeNumber(value);
  if (value instanceof Timestamp) return { $timestamp: value.toMicros() };
  if (value instanceof Date) return { $timestamp: Timestamp.fromDate(value).toMicros() };
  if (value instanceof Bytes) return { $bytes: value.toBase64() };
  if (Array.isArray(value)) return value.map(encodeValue);
  if (value instanceof FieldValue) {
    throw new LyravineError("invalid-argument", "a sentinel may only be a field of written data");
  }
  if (isPlainObject(value)) {
    const map = encodeMap(value);
    const keys = Object.keys(map);
    return keys.length === 1 && keys[0]?.startsWith("$") ? { $map: map } : map;
  }
  throw new LyravineError("invalid-argument", `unsupported value of type ${typeof value}`);
}

export function encodeMap(map: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, item] of Object.entries(map)) {
    if (item !== undefined) out[key] = encodeValue(item);
  }
  return out;
}

function decodeTagged(key: string, tagged: unknown): unknown {
  switch (key) {
    case "$double":
      return typeof tagged === "string" ? Number(tagged) : tagged;
    case "$timestamp":
      return Timestamp.fromMicros(tagged as number);
    case "$bytes":
      return Bytes.fromBase64String(tagged as string);
    case "$map":
      return decodeMap(tagged as Record<string, unknown>);
    default:
      throw new LyravineError("internal", `unknown typed value ${key}`);
  }
}

/** Reads a value from the service's typed JSON form. */
export function decodeValue(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(decodeValue);
  if (typeof value === "object" && value !== null) {
    const entries = Object.entries(value);
    const only = entries.length === 1 ? entries[0] : undefined;
    if (only && only[0].startsWith("$")) return decodeTagged(only[0], only[1]);
    return decodeMap(value as Record<string, unknown>);
  }
  return value;
}

export function decodeMap(map: Record<string, unknown>): DocumentData {
  const out: DocumentData = {};
  for (const [key, item] of Object.entries(map)) out[key] = decodeValue(item);
  return out;
}
