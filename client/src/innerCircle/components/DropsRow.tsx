import { useNavigate } from "react-router-dom";

import { useGrantedAddress } from "../hooks/useGrantedAddress";
import type { Drop } from "../models/drop";
import { euroAmount } from "../theme/formats";

function DropCard({ artistId, drop }: { artistId: string; drop: Drop }) {
  const navigate = useNavigate();
  const picture = useGrantedAddress(drop.imageURLs[0] ?? "");
  return (
    <button
      type="button"
      className="ic-drop-card"
      onClick={() => navigate(`/inner-circle/${artistId}/drops/${drop.id}`)}
    >
      <div className="ic-drop-frame">{picture !== "" && <img src={picture} alt="" />}</div>
      <span className="ic-drop-title">{drop.title}</span>
      <span className="ic-subdued">{euroAmount(drop.price)}</span>
    </button>
  );
}

/** The hub's drops, side by side; each opens its detail page. */
export function DropsRow({ artistId, drops }: { artistId: string; drops: readonly Drop[] }) {
  return (
    <div className="ic-row">
      {drops.map((drop) => (
        <DropCard key={drop.id} artistId={artistId} drop={drop} />
      ))}
    </div>
  );
}
