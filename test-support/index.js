export { kFakeMicrophoneArgs, launchChromium } from "./chromium.js";
export { freePort, run, Service } from "./processes.js";
export { serverBinary, startServer } from "./server.js";
