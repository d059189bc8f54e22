import { httpsCallable } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { functions } from "../backend";

import { kFunctionsRegion, pageUrlOf } from "./callables";

describe("callables", () => {
  it("calls through the shared handle in the functions region", () => {
    expect(functions.region).toBe(kFunctionsRegion);
    expect(kFunctionsRegion).toBe("europe-west3");
  });

  it("rejects with the service's code for a function it does not have", async () => {
    // No area registers this name; every name callFunction knows will exist.
    const missing = httpsCallable(functions, "functionNoAreaRegistersV1");
    await expect(missing()).rejects.toMatchObject({
      code: "functions/not-found",
    });
  });

  it.each([
    [{ url: "https://connect.example/onboarding" }, "https://connect.example/onboarding"],
    [{ url: "http://127.0.0.1:8787/pay/1" }, "http://127.0.0.1:8787/pay/1"],
    [{ url: "javascript:alert(1)" }, null],
    [{ url: "not an address" }, null],
    [{ url: 42 }, null],
    [{}, null],
    [null, null],
  ])("reads the page address of %j", (result, url) => {
    expect(pageUrlOf(result)).toBe(url);
  });
});
