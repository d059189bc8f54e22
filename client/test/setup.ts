import { randomInt } from "node:crypto";

import { cleanup, configure } from "@testing-library/react";
import { afterEach, inject, vi } from "vitest";

const serviceUrl = inject("serviceUrl");

// Set before any test file imports the page's one connection (src/backend.ts).
vi.stubEnv("VITE_SERVICE_URL", serviceUrl);

// The shared service throttles sign-ups per client address and believes the local proxy's
// X-Forwarded-For: each test file calls it from an address of its own, so files running at the
// same time do not use up one another's sign-ups.
const fileAddress = `10.${randomInt(256)}.${randomInt(256)}.${randomInt(1, 255)}`;
const networkFetch = globalThis.fetch;
globalThis.fetch = (input, init) => {
  const url = input instanceof Request ? input.url : String(input);
  if (!url.startsWith(serviceUrl)) return networkFetch(input, init);
  const headers = new Headers(init?.headers ?? (input instanceof Request ? input.headers : {}));
  headers.set("X-Forwarded-For", fileAddress);
  return networkFetch(input, { ...init, headers });
};

// Views wait on a real server that shares two cores with other work; one second is too tight.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  sessionStorage.clear();
});
