import { useEffect, useRef } from "react";
import { useNavigate } from "react-router-dom";

import { callFunction, pageUrlOf } from "../callables";
import { useAuth } from "../context/AuthContext";
import "./WelcomeArtist.css";

const kOnboardingCheckMs = 500;
const kWindowFeatures = "width=600,height=800";

export default function WelcomeArtist() {
  const { user } = useAuth();
  const navigate = useNavigate();
  const checkTimer = useRef<ReturnType<typeof setInterval> | undefined>(undefined);

  useEffect(() => () => clearInterval(checkTimer.current), []);

  async function startOnboarding() {
    if (!user) return;
    // Opened before anything is awaited, while the click still counts as a user gesture.
    const onboardingWindow = window.open("", "_blank", kWindowFeatures);
    try {
      if (!onboardingWindow) throw new Error("the onboarding window could not be opened");
      const url = pageUrlOf(await callFunction("createStripeAccountV2"));
      if (!url) throw new Error("createStripeAccountV2 answered no address");
      onboardingWindow.location.href = url;
      clearInterval(checkTimer.current);
      checkTimer.current = setInterval(() => {
        if (!onboardingWindow.closed) return;
        clearInterval(checkTimer.current);
        navigate("/profile");
      }, kOnboardingCheckMs);
    } catch (failure) {
      console.error("❌ Stripe onboarding error:", failure);
      alert("Stripe konnte nicht gestartet werden.");
      onboardingWindow?.close();
    }
  }

  function later() {
    alert(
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
        <button type="button" onClick={() => void startOnboarding()}>
          Let&apos;s Go
        </button>
        <button type="button" className="welcome-artist-later" onClick={later}>
          Später
        </button>
      </div>
    </div>
  );
}
