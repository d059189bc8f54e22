import { useState } from "react";
import { useNavigate } from "react-router-dom";

import { kCommunityTiles } from "../../records/communityProfile";

import { CategoryIcon } from "./CategoryIcon";
import "./Community.css";

/** The welcome dialog behind the "?" control. */
function WelcomeDialog({ onClose }: { onClose: () => void }) {
  return (
    <div className="community-backdrop">
      <div
        className="community-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="community-welcome"
      >
        <h2 id="community-welcome">Welcome to Communities</h2>
        <p className="community-welcome-text">
          {
            "Here you can join forces with like-minded creatives and collaborate. Choose a category, build your profile and connect.\n\nThis is a safe space. Have fun 🎵"
          }
        </p>
        <button type="button" onClick={onClose}>
          Got it
        </button>
      </div>
    </div>
  );
}

/** The community entry: the categories, the welcome dialog, matches and chats. */
export default function CommunityOverview() {
  const navigate = useNavigate();
  const [welcomeOpen, setWelcomeOpen] = useState(false);

  return (
    <div className="community">
      <div className="community-head">
        <h1>Communities</h1>
        <button
          type="button"
          className="community-help"
          aria-label="?"
          onClick={() => setWelcomeOpen(true)}
        >
          ?
        </button>
      </div>
      <ul className="community-tiles">
        {kCommunityTiles.map((tile) => (
          <li key={tile.route}>
            <button type="button" className="community-tile" onClick={() => navigate(tile.route)}>
              <CategoryIcon name={tile.icon} />
              <span>{tile.label}</span>
            </button>
          </li>
        ))}
      </ul>
      <div className="community-actions">
        <button
          type="button"
          className="community-action"
          onClick={() => navigate("/communities/matches")}
        >
          <strong>Matches</strong>
          <span>Check your matches</span>
        </button>
        <button
          type="button"
          className="community-action"
          onClick={() => navigate("/communities/chats")}
        >
          <strong>Chats</strong>
          <span>Your conversations</span>
        </button>
      </div>
      {welcomeOpen && <WelcomeDialog onClose={() => setWelcomeOpen(false)} />}
    </div>
  );
}
