import { useEffect, useRef } from "react";
import { useNavigate } from "react-router-dom";

import { reportFailure, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { startOnboarding } from "../../services/payments";

import "./WelcomeArtist.css";

export default function WelcomeArtist() {
  const { user } = useAuth();
  const navigate = useNavigate();
  const stopWatching = useRef<(() => void) | undefined>(undefined);

  useEffect(() => () => stopWatching.current?.(), []);

  async function letsGo() {
    if (!user) return;
    try {
      // Called straight from the click: the onboarding window opens before anything is awaited.
      const stop = await startOnboarding(() => navigate("/profile"));
      stopWatching.current?.();
      stopWatching.current = stop;
    } catch (failure) {
      reportFailure("Stripe konnte nicht gestartet werden.", {
        prefix: "❌ Stripe onboarding error:",
        cause: failure,
      });
    }
  }

  function later() {
    showNotice(
      "Vergiss nicht, dein Stripe-Konto später einzurichten, um Zahlungen empfangen zu können.",
    );
    navigate("/profile");
  }

  return (
    <div className="welcome-artist">
      <h1>Willkommen bei Lyravine!</h1>
      <p>
        Lass uns dein Konto einrichten, damit du Zahlungen empfangen kannst. Du brauchst kein
        Gewerbe – dein Name, Adresse und Bankkonto reichen. Stripe erkennt, dass du als Einzelperson
        startest.
      </p>
      <div className="welcome-artist-buttons">
        <button type="button" onClick={() => void letsGo()}>
          Let&apos;s Go
        </button>
        <button type="button" className="welcome-artist-later" onClick={later}>
          Später
        </button>
      </div>
    </div>
  );
}
