import { cleanup, configure } from "@testing-library/react";
import { afterEach, inject, vi } from "vitest";

// Set before any test file imports the page's one connection (src/backend.ts).
vi.stubEnv("VITE_SERVICE_URL", inject("serviceUrl"));

// Views wait on a real server that shares two cores with other work; one second is too tight.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  sessionStorage.clear();
});
