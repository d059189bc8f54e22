import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import simpleImportSort from "eslint-plugin-simple-import-sort";
import tseslint from "typescript-eslint";

const kServicesOnly =
  "Views, components, layout, features and the player reach the platform service only through a module of client/src/services/.";

export default tseslint.config(
  { ignores: ["**/dist/**", "**/node_modules/**", "build/**", "build-*/**"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    rules: {
      "@typescript-eslint/no-explicit-any": "error",
    },
  },
  {
    // One import order in every workspace: node:, packages, parents, siblings; imports for their
    // side effects alone (style sheets) keep their order and close the last group, so that a
    // view's styles still follow those of what it imports.
    files: [
      "client/**/*.{ts,tsx}",
      "sdk/**/*.ts",
      "e2e/**/*.ts",
      "bench/**/*.mjs",
      "host/tests/**/*.mjs",
      "test-support/**/*.{js,ts}",
    ],
    plugins: { "simple-import-sort": simpleImportSort },
    rules: {
      "simple-import-sort/imports": [
        "error",
        { groups: [["^node:"], ["^@?\\w"], ["^\\.\\./"], ["^\\./", "^\\.$", "^\\u0000"]] },
      ],
    },
  },
  {
    files: ["client/**/*.{ts,tsx}", "sdk/**/*.ts", "e2e/**/*.ts"],
    rules: {
      "@typescript-eslint/consistent-type-imports": ["error", { fixStyle: "inline-type-imports" }],
    },
  },
  {
    files: ["client/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
    },
  },
  {
    // Only services/ (and the record types and their readers) use the SDK and the page's one
    // connection; tests set up their own records through it.
    files: ["client/src/**/*.{ts,tsx}"],
    ignores: [
      "client/src/backend.ts",
      "client/src/services/**",
      "client/src/records/**",
      "client/src/innerCircle/services/**",
      "client/src/innerCircle/models/**",
      "client/src/**/*.test.{ts,tsx}",
    ],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [{ name: "@lyravine/sdk", message: kServicesOnly }],
          patterns: [{ regex: "(^|/)backend$", message: kServicesOnly }],
        },
      ],
    },
  },
  {
    // The user sees alerts, questions and prompts through components/alerts.ts alone.
    files: ["client/src/**/*.{ts,tsx}"],
    ignores: ["client/src/components/alerts.ts"],
    rules: {
      "no-restricted-globals": [
        "error",
        { name: "alert", message: "Use reportFailure or showNotice of components/alerts." },
        { name: "confirm", message: "Use askUser of components/alerts." },
        { name: "prompt", message: "Use askForText of components/alerts." },
      ],
      "no-restricted-properties": [
        "error",
        { object: "window", property: "alert", message: "Use components/alerts." },
        { object: "window", property: "confirm", message: "Use components/alerts." },
        { object: "window", property: "prompt", message: "Use components/alerts." },
      ],
    },
  },
  {
    // Node scripts of the benchmarks.
    files: ["bench/**/*.mjs"],
    languageOptions: {
      globals: {
        console: "readonly",
        process: "readonly",
        performance: "readonly",
        URL: "readonly",
        setTimeout: "readonly",
        clearTimeout: "readonly",
      },
    },
  },
);
