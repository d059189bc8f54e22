import { getAuth, getDocuments, getFunctions, getStorage, initializeApp } from "@lyravine/sdk";

// The one connection of the page: every view uses these handles and opens none of its own.
const app = initializeApp({ serviceUrl: import.meta.env.VITE_SERVICE_URL });

export const auth = getAuth(app);
export const db = getDocuments(app);
export const storage = getStorage(app);
export const functions = getFunctions(app, "europe-west3");
