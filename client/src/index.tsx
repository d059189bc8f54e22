import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import App from "./App";
import { AuthProvider } from "./context/AuthContext";
import { PlayerProvider } from "./player/PlayerContext";
import { unregisterServiceWorkers } from "./utils/unregisterServiceWorkers";
import "./index.css";

const container = document.getElementById("root");
if (!container) throw new Error('the page has no element with the id "root"');

createRoot(container).render(
  <StrictMode>
    <AuthProvider>
      <PlayerProvider>
        <App />
      </PlayerProvider>
    </AuthProvider>
  </StrictMode>,
);

void unregisterServiceWorkers();
