import { getAuth, getDocuments, getFunctions, getStorage, initializeApp } from "@lyravine/sdk";

// The one connection of the page: every view uses these handles and opens none of its own. An
// empty service address means the service that serves the page itself.
export const app = initializeApp({
  serviceUrl: import.meta.env.VITE_SERVICE_URL || window.location.origin,
});

export const auth = getAuth(app);
export const db = getDocuments(app);
export const storage = getStorage(app);
export const functions = getFunctions(app, "europe-west3");
