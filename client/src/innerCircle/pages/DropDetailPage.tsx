import { useState } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { askUser, reportFailure } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import { messageOf } from "../../utils/messageOf";
import { openExternal } from "../../utils/openExternal";
import { useGrantedAddress } from "../hooks/useGrantedAddress";
import { type Drop, orderAddressOf, steppedPicture } from "../models/drop";
import { deleteDrop, readDrop } from "../services/drops";
import { euroAmount } from "../theme/formats";

import "../components/InnerCircle.css";

async function loadDrop(artistId: string, dropId: string): Promise<Drop | null> {
  try {
    return await readDrop(artistId, dropId);
  } catch (failure) {
    console.error("❌ Drop not read:", failure);
    return null;
  }
}

function DropPictures({ addresses }: { addresses: readonly string[] }) {
  const [index, setIndex] = useState(0);
  const shown = useGrantedAddress(addresses[index] ?? "");
  const step = (by: -1 | 1) => setIndex((at) => steppedPicture(at, by, addresses.length));
  return (
    <div
      className="ic-drop-pictures"
      role="group"
      aria-label={`Picture ${index + 1} of ${addresses.length}`}
    >
      {shown !== "" && <img src={shown} alt="" />}
      {addresses.length > 1 && (
        <>
          <button type="button" className="ic-step ic-step-back" onClick={() => step(-1)}>
            ‹
          </button>
          <button type="button" className="ic-step ic-step-forward" onClick={() => step(1)}>
            ›
          </button>
        </>
      )}
    </div>
  );
}

/** One drop: its pictures one at a time, its price and order link; its owner may delete it. */
export default function DropDetailPage() {
  const { artistId = "", dropId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const [drop] = useLoad(`${artistId}/${dropId}`, () => loadDrop(artistId, dropId));

  // A drop that does not exist stays here.
  if (!drop) return <p className="ic-guard">Loading…</p>;
  const isOwner = uid !== null && uid === drop.ownerUID;

  function order(link: string) {
    // Stored records may hold any text; only web addresses are handed to the system browser.
    const address = orderAddressOf(link);
    if (address === null) console.error("❌ Order link not opened:", link);
    else void openExternal(address);
  }

  async function remove(shown: Drop) {
    if (!askUser("Delete Drop? This will permanently remove the drop and all images.")) return;
    try {
      await deleteDrop(artistId, shown);
      navigate(`/inner-circle/${artistId}`);
    } catch (failure) {
      reportFailure(messageOf(failure), { prefix: "❌ Drop not deleted:", cause: failure });
    }
  }

  return (
    <div className="ic-page">
      <div className="ic-content">
        <button type="button" className="ic-back" onClick={() => navigate(-1)}>
          ← Back
        </button>
        <DropPictures addresses={drop.imageURLs} />
        <h1>{drop.title}</h1>
        <p className="ic-drop-price">{euroAmount(drop.price)}</p>
        {drop.description !== "" && <p className="ic-subdued">{drop.description}</p>}
        <div className="ic-form-buttons">
          {drop.orderLink !== "" && (
            <button type="button" className="ic-primary" onClick={() => order(drop.orderLink)}>
              Order
            </button>
          )}
          {isOwner && (
            <button type="button" onClick={() => void remove(drop)}>
              Delete Drop
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
