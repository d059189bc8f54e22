import { fileURLToPath } from "node:url";

import { defineConfig } from "vitest/config";

// The SDK is used from its sources, as the client does, so no SDK build step is needed.
const sdkEntry = fileURLToPath(new URL("../sdk/src/index.ts", import.meta.url));

export default defineConfig({
  resolve: { alias: { "@lyravine/sdk": sdkEntry } },
  test: {
    include: ["tests/**/*.test.ts"],
    globalSetup: ["support/globalSetup.ts"],
    // One browser at a time: the machines running these tests have few cores.
    fileParallelism: false,
    testTimeout: 30000,
  },
});
