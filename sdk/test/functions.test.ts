import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { callableError } from "../src/functions.js";
import { type Functions, getFunctions, httpsCallable, LyravineError } from "../src/index.js";

import { TestServer } from "./server.js";

let server: TestServer;
let functions: Functions;

beforeAll(async () => {
  server = await TestServer.start();
  functions = getFunctions(server.app());
});

afterAll(async () => {
  await server.destroy();
});

describe("callable functions", () => {
  it("rejects an unknown function with a functions/ code and a message", async () => {
    const call = httpsCallable(functions, "noSuchFunction");
    const error = await call({ a: 1 }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(LyravineError);
    expect((error as LyravineError).code).toBe("functions/not-found");
    expect((error as LyravineError).message.length).toBeGreaterThan(0);
  });

  it("uses europe-west3 unless told otherwise", () => {
    expect(functions.region).toBe("europe-west3");
    expect(getFunctions(server.app(), "us-east1").region).toBe("us-east1");
  });

  it.each([
    [
      { error: { status: "INVALID_ARGUMENT", message: "bad" } },
      "functions/invalid-argument",
      "bad",
    ],
    [{ error: { status: "PERMISSION_DENIED" } }, "functions/permission-denied", "HTTP 403"],
    [{ code: "unavailable", message: "shutting down" }, "functions/unavailable", "shutting down"],
    [undefined, "functions/internal", "HTTP 403"],
  ])("maps %j to %s", (answer, code, message) => {
    const error = callableError(answer, 403);
    expect(error.code).toBe(code);
    expect(error.message).toContain(message);
  });
});
