import { type ChangeEvent, useRef } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { askForText, showNotice } from "../../components/alerts";
import { useAuth } from "../../context/AuthContext";
import { useLoad } from "../../hooks/useLoad";
import type { UserRecord } from "../../records/user";
import { readUser } from "../../services/users";
import DiarySpotlight from "../components/DiarySpotlight";
import { DropsRow } from "../components/DropsRow";
import { EarlyAccessBlock } from "../components/EarlyAccessBlock";
import { ExclusiveSongsRow } from "../components/ExclusiveSongsRow";
import { HubHeader } from "../components/HubHeader";
import { OwnerChip } from "../components/OwnerChip";
import { SectionTitle } from "../components/SectionTitle";
import VoteSection from "../components/VoteSection";
import {
  useEarlyAccessSong,
  useExclusiveSongs,
  useHubConfig,
  usePremiumFanCount,
} from "../hooks/useHubLive";
import type { Drop } from "../models/drop";
import { readActiveDrops } from "../services/drops";
import { saveAccent, saveHeaderPicture } from "../services/hubConfig";
import { readMembershipDate } from "../services/premiumFans";
import { backgroundCss } from "../theme/backgrounds";

import "../components/InnerCircle.css";

async function loadArtist(artistId: string): Promise<UserRecord | null> {
  try {
    return await readUser(artistId);
  } catch (failure) {
    console.error("❌ Inner Circle artist not read:", failure);
    return null;
  }
}

async function loadDrops(artistId: string): Promise<Drop[]> {
  try {
    return await readActiveDrops(artistId);
  } catch (failure) {
    console.error("❌ Drops not read:", failure);
    return [];
  }
}

async function loadMemberSince(artistId: string, uid: string): Promise<Date | null> {
  try {
    return (await readMembershipDate(artistId, uid))?.toDate() ?? null;
  } catch (failure) {
    console.error("❌ Membership date not read:", failure);
    return null;
  }
}

/** An artist's premium hub: header, early access, drops, vote, diaries and exclusive songs. */
export default function InnerCirclePage() {
  const { artistId = "" } = useParams();
  const navigate = useNavigate();
  const uid = useAuth().user?.uid ?? null;
  const isOwner = uid === artistId;
  const headerInput = useRef<HTMLInputElement>(null);

  const [artist] = useLoad(artistId, () => loadArtist(artistId));
  const config = useHubConfig(artistId);
  const memberCount = usePremiumFanCount(artistId);
  const [memberSince] = useLoad(isOwner || uid === null ? null : `${artistId}/${uid}`, () =>
    loadMemberSince(artistId, uid ?? ""),
  );
  const earlyAccess = useEarlyAccessSong(artistId);
  const [drops] = useLoad(artistId, () => loadDrops(artistId));
  const exclusiveSongs = useExclusiveSongs(artistId);

  const accent = config.accentColorHex;
  // A missing record counts as an artist named "Artist"; a record without a name shows none.
  const name = artist === null ? "Artist" : (artist?.name ?? "");
  const open = (path: string) => navigate(`/inner-circle/${artistId}${path}`);

  function customize() {
    const answer = askForText("Accent hex (e.g. #D40537):", accent);
    if (!answer) return;
    saveAccent(artistId, answer).catch((failure: unknown) =>
      console.error("❌ Accent not saved:", failure),
    );
  }

  function chooseHeader(event: ChangeEvent<HTMLInputElement>) {
    const picture = event.target.files?.[0];
    event.target.value = "";
    if (!picture) return;
    saveHeaderPicture(artistId, picture).catch((failure: unknown) =>
      console.error("❌ Header picture not saved:", failure),
    );
  }

  return (
    <div className="ic-page" style={{ background: backgroundCss(config.backgroundColor) }}>
      <div className="ic-content">
        <button type="button" className="ic-back" onClick={() => navigate(-1)}>
          Back
        </button>
        <div className="ic-label-line">
          <span className="ic-label">INNER CIRCLE</span>
          {isOwner && <OwnerChip label="Customize" accent={accent} onClick={customize} />}
        </div>
        <HubHeader
          artistName={name}
          artistPicture={artist?.profileImageURL || artist?.photoURL || ""}
          headerImageURL={config.headerImageURL}
          memberCount={memberCount}
          accent={accent}
          isOwner={isOwner}
          memberSince={memberSince ?? null}
          onEditBackground={() => headerInput.current?.click()}
        />
        {isOwner && (
          <input
            ref={headerInput}
            type="file"
            accept="image/*"
            hidden
            aria-label="Header picture"
            onChange={chooseHeader}
          />
        )}
        <EarlyAccessBlock song={earlyAccess} accent={accent} isOwner={isOwner} />
        <div className="ic-sections">
          <section className="ic-card">
            <SectionTitle title="Inner Circle Drops" accent={accent}>
              {isOwner && (
                <OwnerChip label="Add" accent={accent} onClick={() => open("/drops/upload")} />
              )}
            </SectionTitle>
            <DropsRow artistId={artistId} drops={drops ?? []} />
          </section>
          <section className="ic-card">
            <SectionTitle title="Shape what's next" accent={accent}>
              {isOwner && (
                <OwnerChip label="Add" accent={accent} onClick={() => open("/votes/create")} />
              )}
            </SectionTitle>
            <VoteSection artistId={artistId} accent={accent} isOwner={isOwner} />
          </section>
          <section className="ic-card">
            <SectionTitle title="Studio Diaries" accent={accent}>
              {isOwner && (
                <OwnerChip label="Add" accent={accent} onClick={() => open("/diary/upload")} />
              )}
              <button
                type="button"
                className="ic-more"
                aria-label="Open Studio Diaries"
                onClick={() => open("/diary")}
              >
                ›
              </button>
            </SectionTitle>
            <DiarySpotlight artistId={artistId} artistName={name} />
          </section>
          <section className="ic-card">
            <SectionTitle title="Exclusive Songs" accent={accent}>
              {isOwner && (
                <OwnerChip label="Add" accent={accent} onClick={() => showNotice("Upload Song")} />
              )}
            </SectionTitle>
            <ExclusiveSongsRow songs={exclusiveSongs} />
          </section>
        </div>
      </div>
    </div>
  );
}
