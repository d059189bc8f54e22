import { fileURLToPath } from "node:url";

import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The SDK is a workspace package used from its sources, so the client needs no SDK build step.
const sdkEntry = fileURLToPath(new URL("../sdk/src/index.ts", import.meta.url));

export default defineConfig({
  // Relative asset addresses: the build is served both from the host's own scheme and by
  // `lyravine-server serve --app DIR`.
  base: "./",
  plugins: [react()],
  resolve: { alias: { "@lyravine/sdk": sdkEntry } },
  server: { host: "127.0.0.1", port: 5173, strictPort: true },
  build: { outDir: "dist", emptyOutDir: true },
  test: {
    environment: "jsdom",
    // An origin that the service allows by default, so listeners may open their WebSocket.
    environmentOptions: { jsdom: { url: "http://localhost:5173/" } },
    globalSetup: ["test/globalSetup.ts"],
    setupFiles: ["test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "test/**/*.test.{ts,tsx}"],
    testTimeout: 20000,
    hookTimeout: 20000,
  },
});
