import { createHash } from "node:crypto";

import { describe, expect, it } from "vitest";

import { countdownOf, grantAccess, hasValidGrant, isGatePassword } from "./accessGrant";

function storageWith(values: Record<string, string>): Storage {
  sessionStorage.clear();
  for (const [key, value] of Object.entries(values)) sessionStorage.setItem(key, value);
  return sessionStorage;
}

describe("hasValidGrant", () => {
  const now = 1_700_000_000_000;
  it.each([
    ["a grant before its expiry", { access_granted: "true", access_expires: `${now + 1}` }, true],
    ["a grant at its exact expiry", { access_granted: "true", access_expires: `${now}` }, false],
    ["an expired grant", { access_granted: "true", access_expires: `${now - 1}` }, false],
    ["a grant without expiry", { access_granted: "true" }, false],
    ["a non-numeric expiry", { access_granted: "true", access_expires: "soon" }, false],
    ["an expiry without grant", { access_expires: `${now + 60_000}` }, false],
    [
      "a grant that is not exactly true",
      { access_granted: "TRUE", access_expires: `${now + 1}` },
      false,
    ],
  ])("%s", (_, values, open) => {
    expect(hasValidGrant(storageWith(values), now)).toBe(open);
  });

  it("opens for fifteen minutes after a grant", () => {
    const storage = storageWith({});
    grantAccess(storage, now);
    expect(storage.getItem("access_granted")).toBe("true");
    expect(storage.getItem("access_expires")).toBe(String(now + 900_000));
    expect(hasValidGrant(storage, now + 899_999)).toBe(true);
    expect(hasValidGrant(storage, now + 900_000)).toBe(false);
  });
});

describe("countdownOf", () => {
  const now = 1_000_000;
  it.each([
    [now + 847_000, { kind: "running", text: "-14:07" }],
    [now + 847_999, { kind: "running", text: "-14:07" }],
    [now + 900_000, { kind: "running", text: "-15:00" }],
    [now + 9_000, { kind: "running", text: "-0:09" }],
    [now + 1, { kind: "running", text: "-0:00" }],
    [now, { kind: "expired" }],
    [now - 5_000, { kind: "expired" }],
  ])("expiry %d", (expires, countdown) => {
    expect(countdownOf(String(expires), now)).toEqual(countdown);
  });

  it.each([[null], ["later"], [""]])("hides for the stored value %j", (stored) => {
    expect(countdownOf(stored, now)).toEqual({ kind: "hidden" });
  });
});

describe("isGatePassword", () => {
  const salt = "a1b2c3";
  const hash = createHash("sha256").update(`${salt}Gate1234`).digest("hex");

  it.each([
    ["Gate1234", hash, true],
    ["Gate1234", hash.toUpperCase(), true],
    ["gate1234", hash, false],
    ["Gate12345", hash, false],
    ["", hash, false],
  ])("%j against the configured hash", async (entry, expected, match) => {
    expect(await isGatePassword(entry, salt, expected)).toBe(match);
  });

  it("needs the salt: the bare password's hash does not open", async () => {
    const unsalted = createHash("sha256").update("Gate1234").digest("hex");
    expect(await isGatePassword("Gate1234", salt, unsalted)).toBe(false);
  });
});
